// The `webview` namespace: the web views inside windows.
import { PhysicalPosition, PhysicalSize, positionArgument, sizeArgument } from './dpi.js';
import { internals, invoke } from './shared/internals.js';
import { namespace } from './shared/namespace.js';
import { WindowObject, createNativeObject, defineLookups, onDragDropEvent } from './shared/window_object.js';
import { Window, getCurrentWindow } from './window.js';

function webviewCommand(command, args = {}) {
  return invoke(`plugin:webview|${command}`, args);
}

// A command about the web view of this object. Not a private method: `WebviewWindow` borrows the
// methods that call it.
function labelled(object, command, args) {
  return webviewCommand(command, { label: object.label, ...args });
}

export function getCurrentWebview() {
  return new Webview(getCurrentWindow(), internals().metadata.currentWebview.label, { skip: true });
}

export async function getAllWebviews() {
  const references = await webviewCommand('get_all_webviews');
  return references.map(
    (reference) => new Webview(new Window(reference.windowLabel, { skip: true }), reference.label, { skip: true }),
  );
}

export class Webview extends WindowObject {
  // With the option `skip` the object stands for an existing web view and nothing is sent.
  constructor(window, label, options = {}) {
    super('Webview', label);
    this.window = window;
    if (!options.skip) {
      createNativeObject(this, 'plugin:webview|create_webview', { windowLabel: window.label, label, options });
    }
  }


  async position() {
    return new PhysicalPosition(await labelled(this, 'webview_position'));
  }

  async size() {
    return new PhysicalSize(await labelled(this, 'webview_size'));
  }

  async close() {
    return labelled(this, 'webview_close');
  }

  async setSize(size) {
    return labelled(this, 'set_webview_size', { value: sizeArgument(size) });
  }

  async setPosition(position) {
    return labelled(this, 'set_webview_position', { value: positionArgument(position) });
  }

  async setFocus() {
    return labelled(this, 'set_webview_focus');
  }

  async hide() {
    return labelled(this, 'webview_hide');
  }

  async show() {
    return labelled(this, 'webview_show');
  }

  async setZoom(scaleFactor) {
    return labelled(this, 'set_webview_zoom', { value: scaleFactor });
  }

  async setBackgroundColor(color) {
    return labelled(this, 'set_webview_background_color', { value: color });
  }

  async reparent(window) {
    return labelled(this, 'reparent', { window: typeof window === 'string' ? window : window.label });
  }

  async clearAllBrowsingData() {
    return webviewCommand('clear_all_browsing_data');
  }
}

Object.defineProperty(Webview.prototype, 'onDragDropEvent', {
  value: onDragDropEvent,
  writable: true,
  configurable: true,
});

defineLookups(Webview, getAllWebviews, getCurrentWebview);

export default namespace({ Webview, getAllWebviews, getCurrentWebview });
