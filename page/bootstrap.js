// Marks the page as running inside the desktop client and creates the internals object that the
// bridge scripts fill in. An internals object that already exists (a test mock) is kept.
(function () {
  Object.defineProperty(window, 'isNativeApp', { value: true, writable: false, configurable: false });
  if (!('__NATIVE_INTERNALS__' in window)) {
    Object.defineProperty(window, '__NATIVE_INTERNALS__', {
      value: { plugins: {} },
      writable: false,
      configurable: true,
    });
  }
})();
