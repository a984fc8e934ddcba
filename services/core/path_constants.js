// The platform's path separator and path-list delimiter, which the page API answers without a
// native call.
window.__NATIVE_INTERNALS__.plugins.path = Object.freeze({
  sep: __ZORA_TEMPLATE_PATH_SEP__,
  delimiter: __ZORA_TEMPLATE_PATH_DELIMITER__,
});
