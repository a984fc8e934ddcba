// The `event` namespace: listening to and emitting events of the native event system.
import { transformCallback } from './core.js';
import { invoke } from './shared/internals.js';
import { enumeration, namespace } from './shared/namespace.js';

export const NativeEvent = enumeration({
  WINDOW_RESIZED: 'native://resize',
  WINDOW_MOVED: 'native://move',
  WINDOW_CLOSE_REQUESTED: 'native://close-requested',
  WINDOW_DESTROYED: 'native://destroyed',
  WINDOW_FOCUS: 'native://focus',
  WINDOW_BLUR: 'native://blur',
  WINDOW_SCALE_FACTOR_CHANGED: 'native://scale-change',
  WINDOW_THEME_CHANGED: 'native://theme-changed',
  WINDOW_CREATED: 'native://window-created',
  WEBVIEW_CREATED: 'native://webview-created',
  DRAG_ENTER: 'native://drag-enter',
  DRAG_OVER: 'native://drag-over',
  DRAG_DROP: 'native://drag-drop',
  DRAG_LEAVE: 'native://drag-leave',
});

// A label stands for every window, web view or window-with-web-view of that label.
function eventTarget(target) {
  return typeof target === 'string' ? { kind: 'AnyLabel', label: target } : target;
}

function unlisten(event, eventId) {
  return invoke('plugin:event|unlisten', { event, eventId });
}

export async function listen(event, handler, options) {
  const target = options?.target === undefined ? { kind: 'Any' } : eventTarget(options.target);
  const eventId = await invoke('plugin:event|listen', { event, target, handler: transformCallback(handler) });
  return async () => unlisten(event, eventId);
}

// On the first event the unlisten command goes out, without waiting for its answer, before the
// handler runs.
export async function once(event, handler, options) {
  return listen(
    event,
    (eventData) => {
      unlisten(event, eventData.id);
      return handler(eventData);
    },
    options,
  );
}

export async function emit(event, payload) {
  return invoke('plugin:event|emit', { event, payload });
}

export async function emitTo(target, event, payload) {
  return invoke('plugin:event|emit_to', { target: eventTarget(target), event, payload });
}

export default namespace({ emit, emitTo, listen, once }, { NativeEvent });
