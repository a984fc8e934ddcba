// The web view's page script: printing opens the native print dialog, and the inspector hotkey
// (Command+Option+I on macOS, Control+Shift+I elsewhere) toggles the web inspector.
const isMacos = __ZORA_TEMPLATE_IS_MACOS__;

function send(cmd) {
  return window.__NATIVE_INTERNALS__.invoke(cmd);
}

window.print = function print() {
  return send('plugin:webview|print');
};

function isInspectorHotkey(event) {
  if (event.code !== 'KeyI') return false;
  return isMacos ? event.metaKey && event.altKey : event.ctrlKey && event.shiftKey;
}

function toggleInspector(event) {
  if (!isInspectorHotkey(event)) return;
  // Handled here, so the web view does not act on the same keys a second time.
  event.preventDefault();
  send('plugin:webview|internal_toggle_devtools');
}

function install() {
  document.addEventListener('keydown', toggleInspector);
}

if (document.readyState === 'loading') {
  document.addEventListener('DOMContentLoaded', install);
} else {
  install();
}
