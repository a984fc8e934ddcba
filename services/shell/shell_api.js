// The `shell` namespace of the page API: opens a URL or path with the system's handler, or with
// a named application.
(function () {
  if (!window.__NATIVE__) return;
  const internals = window.__NATIVE_INTERNALS__;

  function open(path, openWith) {
    return internals.invoke('plugin:shell|open', { path, with: openWith });
  }

  Object.defineProperty(window.__NATIVE__, 'shell', {
    value: Object.freeze(Object.assign(Object.create(null), { open })),
    enumerable: true,
    writable: false,
    configurable: false,
  });
})();
