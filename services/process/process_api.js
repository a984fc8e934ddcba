// The `process` namespace of the page API: ends the application or relaunches it.
(function () {
  if (!window.__NATIVE__) return;
  const internals = window.__NATIVE_INTERNALS__;

  function exit(code = 0) {
    return internals.invoke('plugin:process|exit', { code });
  }

  function relaunch() {
    return internals.invoke('plugin:process|restart');
  }

  Object.defineProperty(window.__NATIVE__, 'process', {
    value: Object.freeze(Object.assign(Object.create(null), { exit, relaunch })),
    enumerable: true,
    writable: false,
    configurable: false,
  });
})();
