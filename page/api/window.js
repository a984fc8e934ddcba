// The `window` namespace: native windows, their monitors and their events.
import { LogicalPosition, LogicalSize, PhysicalPosition, PhysicalSize, positionArgument, sizeArgument } from './dpi.js';
import { transformImage } from './image.js';
import { internals, invoke } from './shared/internals.js';
import { capitalizedEnumeration, enumeration, namespace, snakeCase } from './shared/namespace.js';
import {
  WindowObject,
  createNativeObject,
  defineLookups,
  listenToAll,
  onDragDropEvent,
  windowCreationOptions,
  withPayload,
} from './shared/window_object.js';

export const UserAttentionType = enumeration({ Critical: 1, Informational: 2 });

export const ProgressBarStatus = capitalizedEnumeration(['none', 'normal', 'indeterminate', 'paused', 'error']);

export const Effect = capitalizedEnumeration([
  'appearanceBased', 'light', 'dark', 'mediumLight', 'ultraDark', 'titlebar', 'selection', 'menu',
  'popover', 'sidebar', 'headerView', 'sheet', 'windowBackground', 'hudWindow', 'fullScreenUI',
  'tooltip', 'contentBackground', 'underWindowBackground', 'underPageBackground', 'mica', 'blur',
  'acrylic', 'tabbed', 'tabbedDark', 'tabbedLight',
]);

export const EffectState = capitalizedEnumeration(['followsWindowActiveState', 'active', 'inactive']);

// What the close-request helper hands to its callback; the window is destroyed afterwards unless
// the callback prevents it.
export class CloseRequestedEvent {
  #prevented = false;

  constructor(event) {
    this.event = event.event;
    this.id = event.id;
  }

  preventDefault() {
    this.#prevented = true;
  }

  isPreventDefault() {
    return this.#prevented;
  }
}

function monitorFromAnswer(monitor) {
  if (monitor === null) return null;
  return {
    name: monitor.name,
    scaleFactor: monitor.scaleFactor,
    position: new PhysicalPosition(monitor.position),
    size: new PhysicalSize(monitor.size),
  };
}

function windowCommand(command, args = {}) {
  return invoke(`plugin:window|${command}`, args);
}

// A command about the window of this object. Not a private method: `WebviewWindow` borrows the
// methods that call it.
function labelled(object, command, args) {
  return windowCommand(command, { label: object.label, ...args });
}

export function getCurrentWindow() {
  return new Window(internals().metadata.currentWindow.label, { skip: true });
}

export async function getAllWindows() {
  const labels = await windowCommand('get_all_windows');
  return labels.map((label) => new Window(label, { skip: true }));
}

export async function availableMonitors() {
  return (await windowCommand('available_monitors')).map(monitorFromAnswer);
}

export async function currentMonitor() {
  return monitorFromAnswer(await windowCommand('current_monitor'));
}

export async function primaryMonitor() {
  return monitorFromAnswer(await windowCommand('primary_monitor'));
}

export async function monitorFromPoint(x, y) {
  return monitorFromAnswer(await windowCommand('monitor_from_point', { x, y }));
}

export async function cursorPosition() {
  return new PhysicalPosition(await windowCommand('cursor_position'));
}

export class Window extends WindowObject {
  // With the option `skip` the object stands for an existing window and nothing is sent.
  constructor(label, options = {}) {
    super('Window', label);
    if (!options.skip) {
      createNativeObject(this, 'plugin:window|create', { options: windowCreationOptions(label, options) });
    }
  }


  static async getFocusedWindow() {
    for (const window of await getAllWindows()) {
      if (await window.isFocused()) return window;
    }
    return null;
  }

  async innerPosition() {
    return new PhysicalPosition(await labelled(this, 'inner_position'));
  }

  async outerPosition() {
    return new PhysicalPosition(await labelled(this, 'outer_position'));
  }

  async innerSize() {
    return new PhysicalSize(await labelled(this, 'inner_size'));
  }

  async outerSize() {
    return new PhysicalSize(await labelled(this, 'outer_size'));
  }

  async requestUserAttention(requestType) {
    const value =
      requestType === undefined || requestType === null
        ? null
        : { type: requestType === UserAttentionType.Critical ? 'Critical' : 'Informational' };
    return labelled(this, 'request_user_attention', { value });
  }

  async clearEffects() {
    return labelled(this, 'set_effects', { value: null });
  }

  async setSize(size) {
    return labelled(this, 'set_size', { value: sizeArgument(size) });
  }

  async setMinSize(size) {
    return labelled(this, 'set_min_size', { value: size ? sizeArgument(size) : null });
  }

  async setMaxSize(size) {
    return labelled(this, 'set_max_size', { value: size ? sizeArgument(size) : null });
  }

  async setSizeConstraints(constraints) {
    const logical = (pixels) => (pixels ? { Logical: pixels } : null);
    return labelled(this, 'set_size_constraints', {
      value: {
        minWidth: logical(constraints.minWidth),
        minHeight: logical(constraints.minHeight),
        maxWidth: logical(constraints.maxWidth),
        maxHeight: logical(constraints.maxHeight),
      },
    });
  }

  async setPosition(position) {
    return labelled(this, 'set_position', { value: positionArgument(position) });
  }

  async setCursorPosition(position) {
    return labelled(this, 'set_cursor_position', { value: positionArgument(position) });
  }

  async setIcon(icon) {
    return labelled(this, 'set_icon', { value: transformImage(icon) });
  }

  async setOverlayIcon(icon) {
    return labelled(this, 'set_overlay_icon', icon === undefined ? {} : { value: transformImage(icon) });
  }

  async onResized(handler) {
    return this.listen('native://resize', withPayload(handler, (size) => new PhysicalSize(size)));
  }

  async onMoved(handler) {
    return this.listen('native://move', withPayload(handler, (position) => new PhysicalPosition(position)));
  }

  // Listening with this window as target keeps the window open when the user asks to close it;
  // the helper then destroys it unless the callback prevents that. A callback that fails stops
  // the helper before the destroy.
  async onCloseRequested(handler) {
    return this.listen('native://close-requested', async (event) => {
      const closeEvent = new CloseRequestedEvent(event);
      await handler(closeEvent);
      if (!closeEvent.isPreventDefault()) await this.destroy();
    });
  }

  async onFocusChanged(handler) {
    return listenToAll(this, [
      ['native://focus', withPayload(handler, () => true)],
      ['native://blur', withPayload(handler, () => false)],
    ]);
  }

  async onScaleChanged(handler) {
    return this.listen('native://scale-change', handler);
  }

  async onThemeChanged(handler) {
    return this.listen('native://theme-changed', handler);
  }
}

// The window commands whose method sends only the label, and those that send the one argument as
// `value`; the command is the method's name in snake case.
const kLabelOnlyMethods = [
  'scaleFactor', 'isFullscreen', 'isMinimized', 'isMaximized', 'isFocused', 'isDecorated',
  'isResizable', 'isMaximizable', 'isMinimizable', 'isClosable', 'isVisible', 'isEnabled', 'title',
  'theme', 'center', 'maximize', 'unmaximize', 'toggleMaximize', 'minimize', 'unminimize', 'show',
  'hide', 'close', 'destroy', 'setFocus', 'startDragging',
];
const kValueMethods = [
  'setResizable', 'setEnabled', 'setMaximizable', 'setMinimizable', 'setClosable', 'setTitle',
  'setDecorations', 'setShadow', 'setEffects', 'setAlwaysOnTop', 'setAlwaysOnBottom',
  'setContentProtected', 'setFullscreen', 'setSkipTaskbar', 'setCursorGrab', 'setCursorVisible',
  'setCursorIcon', 'setBackgroundColor', 'setIgnoreCursorEvents', 'startResizeDragging',
  'setBadgeCount', 'setBadgeLabel', 'setProgressBar', 'setVisibleOnAllWorkspaces',
  'setTitleBarStyle', 'setTheme',
];

function defineMethod(name, method) {
  Object.defineProperty(Window.prototype, name, { value: method, writable: true, configurable: true });
}

defineMethod('onDragDropEvent', onDragDropEvent);
for (const name of kLabelOnlyMethods) {
  const command = snakeCase(name);
  defineMethod(name, { async [name]() { return labelled(this, command); } }[name]);
}
for (const name of kValueMethods) {
  const command = snakeCase(name);
  defineMethod(name, { async [name](value) { return labelled(this, command, { value }); } }[name]);
}

export { LogicalPosition, LogicalSize, PhysicalPosition, PhysicalSize };

defineLookups(Window, getAllWindows, getCurrentWindow);

export default namespace(
  {
    CloseRequestedEvent,
    LogicalPosition,
    LogicalSize,
    PhysicalPosition,
    PhysicalSize,
    Window,
    availableMonitors,
    currentMonitor,
    cursorPosition,
    getAllWindows,
    getCurrentWindow,
    monitorFromPoint,
    primaryMonitor,
  },
  { Effect, EffectState, ProgressBarStatus, UserAttentionType },
);
