// The bridge pattern descriptor: calls go straight from `ipc` to the transport.
(function () {
  Object.defineProperty(window.__NATIVE_INTERNALS__, '__NATIVE_PATTERN__', {
    value: Object.freeze({ pattern: 'brownfield' }),
    writable: false,
    configurable: false,
  });
})();
