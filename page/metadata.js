// The labels of the window and web view this document belongs to, filled in by the native side.
(function () {
  Object.defineProperty(window.__NATIVE_INTERNALS__, 'metadata', {
    value: {
      currentWindow: { label: __ZORA_TEMPLATE_WINDOW_LABEL__ },
      currentWebview: { label: __ZORA_TEMPLATE_WEBVIEW_LABEL__ },
    },
    writable: false,
    // Configurable so that the page API's test mocks can replace it.
    configurable: true,
  });
})();
