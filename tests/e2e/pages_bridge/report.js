// Reports one named result to the test server as JSON, and calls a command with a bounded wait.
function report(name, value) {
  return fetch('/report?' + name + '=' + encodeURIComponent(JSON.stringify(value)));
}

function settle(promise) {
  const timeout = new Promise((resolve) => setTimeout(() => resolve({ pending: true }), 3000));
  return Promise.race([
    promise.then((ok) => ({ ok }), (error) => ({ error: String(error) })),
    timeout,
  ]);
}

function call(command, payload, options) {
  return settle(window.__NATIVE_INTERNALS__.invoke(command, payload, options));
}

function injected() {
  const internals = window.__NATIVE_INTERNALS__;
  return {
    isNativeApp: window.isNativeApp,
    window: internals && internals.metadata.currentWindow.label,
    webview: internals && internals.metadata.currentWebview.label,
    pattern: internals && internals.__NATIVE_PATTERN__ && internals.__NATIVE_PATTERN__.pattern,
    ipc: typeof window.ipc,
  };
}
