// The `mocks` namespace: lets a page or a test run the API without the native side, by replacing
// members of the internals object.
import { namespace } from './shared/namespace.js';

// The internals object, made when there is none (a page outside the application).
function mockedInternals() {
  if (!window.__NATIVE_INTERNALS__) window.__NATIVE_INTERNALS__ = {};
  return window.__NATIVE_INTERNALS__;
}

// The bridge defines its members read-only but configurable, so they are replaced by definition.
function replace(name, value) {
  Object.defineProperty(mockedInternals(), name, { value, writable: false, configurable: true });
}

// Registers the callback as a window property named after its id, as the bridge does.
function transformCallback(callback, once = false) {
  const id = window.crypto.getRandomValues(new Uint32Array(1))[0];
  const name = `_${id}`;
  Object.defineProperty(window, name, {
    value: (result) => {
      if (once) Reflect.deleteProperty(window, name);
      return callback ? callback(result) : undefined;
    },
    writable: false,
    configurable: true,
  });
  return id;
}

export function mockIPC(handler) {
  replace('transformCallback', transformCallback);
  replace('invoke', async (cmd, args) => handler(cmd, args));
}

export function mockWindows(label) {
  replace('metadata', { currentWindow: { label }, currentWebview: { windowLabel: label, label } });
}

export function mockConvertFileSrc(osName) {
  replace('convertFileSrc', (filePath, protocol = 'asset') => {
    const path = encodeURIComponent(filePath);
    return osName === 'windows' ? `http://${protocol}.localhost/${path}` : `${protocol}://localhost/${path}`;
  });
}

export function clearMocks() {
  const internals = window.__NATIVE_INTERNALS__;
  if (!internals) return;
  for (const name of ['convertFileSrc', 'invoke', 'metadata']) Reflect.deleteProperty(internals, name);
}

export default namespace({ clearMocks, mockConvertFileSrc, mockIPC, mockWindows });
