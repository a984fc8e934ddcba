// The `webviewWindow` namespace: a window and the web view in it, under one label.
import { internals, invoke } from './shared/internals.js';
import { namespace } from './shared/namespace.js';
import { WindowObject, createNativeObject, defineLookups, windowCreationOptions } from './shared/window_object.js';
import { Webview } from './webview.js';
import { Window } from './window.js';

export function getCurrentWebviewWindow() {
  return new WebviewWindow(internals().metadata.currentWebview.label, { skip: true });
}

export async function getAllWebviewWindows() {
  const labels = await invoke('plugin:window|get_all_windows');
  return labels.map((label) => new WebviewWindow(label, { skip: true }));
}

export class WebviewWindow extends WindowObject {
  // With the option `skip` the object stands for an existing window and nothing is sent.
  constructor(label, options = {}) {
    super('WebviewWindow', label);
    if (!options.skip) {
      createNativeObject(this, 'plugin:webview|create_webview_window', {
        options: windowCreationOptions(label, options),
      });
    }
  }


  // The window's colour first; the web view's only once the window took it.
  async setBackgroundColor(color) {
    await invoke('plugin:window|set_background_color', { label: this.label, value: color });
    await invoke('plugin:webview|set_webview_background_color', { label: this.label, value: color });
  }
}

// Every other method comes from `Window`, then the names `Window` lacks from `Webview`: so
// `close`, `setSize`, `show` and the like act on the window.
for (const source of [Window.prototype, Webview.prototype]) {
  for (const name of Object.getOwnPropertyNames(source)) {
    if (Object.prototype.hasOwnProperty.call(WebviewWindow.prototype, name)) continue;
    Object.defineProperty(WebviewWindow.prototype, name, Object.getOwnPropertyDescriptor(source, name));
  }
}

defineLookups(WebviewWindow, getAllWebviewWindows, getCurrentWebviewWindow);

export default namespace({ WebviewWindow, getAllWebviewWindows, getCurrentWebviewWindow });
