// The bridge's internals object, looked up at every call: the test mocks may create it or replace
// its members after this script ran.
export function internals() {
  return window.__NATIVE_INTERNALS__;
}

// Sends one command through the bridge; the promise settles with the native answer, a refusal
// passed on unchanged.
export function invoke(cmd, args = {}, options) {
  return internals().invoke(cmd, args, options);
}
