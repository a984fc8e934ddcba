// With the overlay title bar the page draws under the title bar, so elements marked with
// `data-drag-region` are where the user moves the window and double-clicks to maximize it.
const isMacos = __ZORA_TEMPLATE_IS_MACOS__;
const kStartDragging = 'plugin:window|start_dragging';
const kToggleMaximize = 'plugin:window|internal_toggle_maximize';
// macOS: where a double click on a drag region went down; it toggles on a mouse-up there.
let doubleClickAt = null;

function send(cmd) {
  window.__NATIVE_INTERNALS__.invoke(cmd);
}

function isDragRegion(element) {
  return !!element && typeof element.hasAttribute === 'function' && element.hasAttribute('data-drag-region');
}

function takeOver(event, cmd) {
  event.preventDefault();
  event.stopPropagation();
  send(cmd);
}

document.addEventListener('mousedown', (event) => {
  if (event.button !== 0 || !isDragRegion(event.target)) return;
  if (event.detail === 1) {
    takeOver(event, kStartDragging);
  } else if (event.detail === 2) {
    if (isMacos) doubleClickAt = { x: event.clientX, y: event.clientY };
    else takeOver(event, kToggleMaximize);
  }
});

if (isMacos) {
  document.addEventListener('mouseup', (event) => {
    const at = doubleClickAt;
    doubleClickAt = null;
    if (at && event.detail === 2 && event.clientX === at.x && event.clientY === at.y) {
      send(kToggleMaximize);
    }
  });
}
