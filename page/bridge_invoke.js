// The invoke script: page callbacks and the bridge's `invoke`. It holds the per-run invoke key in
// this closure; the transport script takes it once while the document starts, so neither a
// function's source text nor a member the page can reach reveals it.
(function () {
  const internals = window.__NATIVE_INTERNALS__;
  const invokeKey = __ZORA_TEMPLATE_INVOKE_KEY__;
  // How often calls made before the transport exists look for it again.
  const kReplayIntervalMs = 50;

  // Read-only, but configurable so that the page API's test mocks can replace it.
  function define(name, value) {
    Object.defineProperty(internals, name, { value, writable: false, configurable: true });
  }

  // Taken once, so that a call looks up no names on the global object while it adds its
  // callback properties to it and deletes them again.
  const apply = Reflect.apply;
  const defineProperty = Object.defineProperty;
  const hasOwnProperty = Object.prototype.hasOwnProperty;
  // The random source is taken at the first call instead: the engine takes milliseconds to make
  // `window.crypto`, which every document would pay while it starts.
  let randomSource = null;
  let getRandomValues = null;
  const idBuffer = new Uint32Array(1);
  function randomId() {
    if (randomSource === null) {
      randomSource = window.crypto;
      getRandomValues = randomSource.getRandomValues;
    }
    return apply(getRandomValues, randomSource, [idBuffer])[0];
  }

  function transformCallback(callback, once) {
    let id = randomId();
    // An id already in use would silently replace a pending callback.
    while (apply(hasOwnProperty, window, ['_' + id])) id = randomId();
    const name = '_' + id;
    defineProperty(window, name, {
      value: function (result) {
        if (once) delete window[name];
        return callback ? callback(result) : undefined;
      },
      writable: false,
      configurable: true,
    });
    return id;
  }

  const queued = [];
  let replayTimer = null;

  function replayQueued() {
    if (typeof internals.ipc !== 'function') return;
    window.clearInterval(replayTimer);
    replayTimer = null;
    queued.splice(0).forEach((message) => internals.ipc(message));
  }

  // Calls wait in order until `ipc` exists; a later call never overtakes a queued one.
  function send(message) {
    if (queued.length === 0 && typeof internals.ipc === 'function') {
      internals.ipc(message);
      return;
    }
    queued.push(message);
    if (replayTimer === null) replayTimer = window.setInterval(replayQueued, kReplayIntervalMs);
  }

  function invoke(cmd, payload = {}, options) {
    return new Promise((resolve, reject) => {
      const callback = transformCallback((value) => {
        delete window['_' + error];
        resolve(value);
      }, true);
      const error = transformCallback((value) => {
        delete window['_' + callback];
        reject(value);
      }, true);
      send({ cmd, callback, error, payload, options });
    });
  }

  define('transformCallback', transformCallback);
  define('invoke', invoke);
  Object.defineProperty(internals, 'takeInvokeKey', {
    value: function () {
      delete internals.takeInvokeKey;
      return invokeKey;
    },
    configurable: true,
  });
})();
