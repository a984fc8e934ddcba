// The global page API object `__NATIVE__`: one namespace per group of native services. The object
// itself stays extensible, so that the services' own scripts can add their namespaces to it.
import app from './app.js';
import core from './core.js';
import dpi from './dpi.js';
import event from './event.js';
import image from './image.js';
import menu from './menu.js';
import mocks from './mocks.js';
import path from './path.js';
import tray from './tray.js';
import webview from './webview.js';
import webviewWindow from './webview_window.js';
import windowNamespace from './window.js';

const namespaces = {
  app,
  core,
  dpi,
  event,
  image,
  menu,
  mocks,
  path,
  tray,
  webview,
  webviewWindow,
  window: windowNamespace,
};

const api = {};
for (const [name, value] of Object.entries(namespaces)) {
  Object.defineProperty(api, name, { value, enumerable: true, writable: false, configurable: false });
}
Object.defineProperty(window, '__NATIVE__', { value: api, enumerable: true, writable: false, configurable: false });
