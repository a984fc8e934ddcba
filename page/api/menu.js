// The `menu` namespace: native menus and their items, created by the page and clicked by the user.
import { Channel, Resource } from './core.js';
import { positionArgument } from './dpi.js';
import { transformImage } from './image.js';
import { invoke } from './shared/internals.js';
import { enumeration, namespace } from './shared/namespace.js';

export const NativeIcon = enumeration(
  Object.fromEntries(
    [
      'Add', 'Advanced', 'Bluetooth', 'Bookmarks', 'Caution', 'ColorPanel', 'ColumnView', 'Computer',
      'EnterFullScreen', 'Everyone', 'ExitFullScreen', 'FlowView', 'Folder', 'FolderBurnable',
      'FolderSmart', 'FollowLinkFreestanding', 'FontPanel', 'GoLeft', 'GoRight', 'Home',
      'IChatTheater', 'IconView', 'Info', 'InvalidDataFreestanding', 'LeftFacingTriangle', 'ListView',
      'LockLocked', 'LockUnlocked', 'MenuMixedState', 'MenuOnState', 'MobileMe', 'MultipleDocuments',
      'Network', 'Path', 'PreferencesGeneral', 'QuickLook', 'RefreshFreestanding', 'Refresh', 'Remove',
      'RevealFreestanding', 'RightFacingTriangle', 'Share', 'Slideshow', 'SmartBadge',
      'StatusAvailable', 'StatusNone', 'StatusPartiallyAvailable', 'StatusUnavailable',
      'StopProgressFreestanding', 'StopProgress', 'TrashEmpty', 'TrashFull', 'User', 'UserAccounts',
      'UserGroup', 'UserGuest',
    ].map((name) => [name, name]),
  ),
);

function menuCommand(command, args = {}) {
  return invoke(`plugin:menu|${command}`, args);
}

// An existing item (anything with a rid) is sent as its reference, [rid, kind].
function isExistingItem(item) {
  return item !== null && typeof item === 'object' && !Array.isArray(item) && 'rid' in item;
}

function itemReference(item) {
  return [item.rid, item.kind];
}

// The options of one item with its images converted and its children prepared: existing items as
// references, new ones converted the same way, and a new item that has an `action` (and no
// children) sent with a click channel of its own instead.
function convertItemOptions(options) {
  const converted = { ...options };
  if ('icon' in converted) converted.icon = transformImage(converted.icon);
  const about = converted.item?.About;
  if (about) converted.item = { About: { ...about, icon: transformImage(about.icon) } };
  if (Array.isArray(converted.items)) converted.items = converted.items.map(convertChild);
  return converted;
}

function convertChild(child) {
  if (isExistingItem(child)) return itemReference(child);
  if (Array.isArray(child)) return child;
  const converted = convertItemOptions(child);
  if (converted.action === undefined || 'items' in converted) return converted;
  const { action, ...rest } = converted;
  return { ...rest, handler: new Channel(action) };
}

// The options of "new": the top-level `action` becomes the call's click channel.
function newItemArguments(kind, options) {
  const { action, ...rest } = convertItemOptions(options ?? {});
  return { kind, options: rest, handler: new Channel(action) };
}

// The item a [rid, id, kind] answer names, as an object of its kind's class.
export function itemFromKind([rid, id, kind]) {
  const classes = { Submenu, Predefined: PredefinedMenuItem, Check: CheckMenuItem, Icon: IconMenuItem };
  return new (classes[kind] ?? MenuItem)(rid, id);
}

class MenuItemBase extends Resource {
  #id;
  #kind;

  constructor(rid, id, kind) {
    super(rid);
    this.#id = id;
    this.#kind = kind;
  }

  get id() {
    return this.#id;
  }

  get kind() {
    return this.#kind;
  }
}

// Commands about the item itself, sent with its rid and kind; each class takes the ones it has.
const itemMethods = {
  async text() {
    return menuCommand('text', { rid: this.rid, kind: this.kind });
  },
  async setText(text) {
    return menuCommand('set_text', { rid: this.rid, kind: this.kind, text });
  },
  async isEnabled() {
    return menuCommand('is_enabled', { rid: this.rid, kind: this.kind });
  },
  async setEnabled(enabled) {
    return menuCommand('set_enabled', { rid: this.rid, kind: this.kind, enabled });
  },
  async setAccelerator(accelerator) {
    return menuCommand('set_accelerator', { rid: this.rid, kind: this.kind, accelerator });
  },
};

// The children of a menu or submenu.
const containerMethods = {
  async append(items) {
    return menuCommand('append', { rid: this.rid, kind: this.kind, items: childList(items) });
  },
  async prepend(items) {
    return menuCommand('prepend', { rid: this.rid, kind: this.kind, items: childList(items) });
  },
  async insert(items, position) {
    return menuCommand('insert', { rid: this.rid, kind: this.kind, items: childList(items), position });
  },
  async remove(item) {
    return menuCommand('remove', { rid: this.rid, kind: this.kind, item: itemReference(item) });
  },
  async removeAt(position) {
    return itemOrNull(await menuCommand('remove_at', { rid: this.rid, kind: this.kind, position }));
  },
  async items() {
    return (await menuCommand('items', { rid: this.rid, kind: this.kind })).map(itemFromKind);
  },
  async get(id) {
    return itemOrNull(await menuCommand('get', { rid: this.rid, kind: this.kind, id }));
  },
  async popup(at, window) {
    return menuCommand('popup', {
      rid: this.rid,
      kind: this.kind,
      window: windowLabel(window),
      at: at ? positionArgument(at) : null,
    });
  },
};

// One item or a list; existing items go as references, anything else as given.
function childList(items) {
  return (Array.isArray(items) ? items : [items]).map((item) => (isExistingItem(item) ? itemReference(item) : item));
}

function itemOrNull(triple) {
  return triple === null ? null : itemFromKind(triple);
}

function windowLabel(window) {
  if (window === undefined || window === null) return null;
  return typeof window === 'string' ? window : window.label;
}

function menuOrNull(pair) {
  return pair === null ? null : new Menu(pair[0], pair[1]);
}

function mixIn(target, methods, names) {
  for (const name of names) {
    Object.defineProperty(target.prototype, name, { value: methods[name], writable: true, configurable: true });
  }
}

function itemClass(kind, methodNames) {
  const ItemClass = class extends MenuItemBase {
    constructor(rid, id) {
      super(rid, id, kind);
    }

    static async new(options) {
      const [rid, id] = await menuCommand('new', newItemArguments(kind, options));
      return new this(rid, id);
    }
  };
  mixIn(ItemClass, itemMethods, methodNames);
  return ItemClass;
}

const kAllItemMethods = Object.keys(itemMethods);

export class MenuItem extends itemClass('MenuItem', kAllItemMethods) {}

export class CheckMenuItem extends itemClass('Check', kAllItemMethods) {
  async isChecked() {
    return menuCommand('is_checked', { rid: this.rid });
  }

  async setChecked(checked) {
    return menuCommand('set_checked', { rid: this.rid, checked });
  }
}

export class IconMenuItem extends itemClass('Icon', kAllItemMethods) {
  async setIcon(icon) {
    return menuCommand('set_icon', { rid: this.rid, icon: transformImage(icon) });
  }
}

export class PredefinedMenuItem extends itemClass('Predefined', ['text', 'setText']) {}

export class Submenu extends itemClass('Submenu', ['text', 'setText', 'isEnabled', 'setEnabled']) {
  async setAsWindowsMenuForNSApp() {
    return menuCommand('set_as_windows_menu_for_nsapp', { rid: this.rid });
  }

  async setAsHelpMenuForNSApp() {
    return menuCommand('set_as_help_menu_for_nsapp', { rid: this.rid });
  }
}

export class Menu extends itemClass('Menu', []) {
  static async default() {
    const [rid, id] = await menuCommand('create_default');
    return new Menu(rid, id);
  }

  async setAsAppMenu() {
    return menuOrNull(await menuCommand('set_as_app_menu', { rid: this.rid }));
  }

  async setAsWindowMenu(window) {
    return menuOrNull(await menuCommand('set_as_window_menu', { rid: this.rid, window: windowLabel(window) }));
  }
}

mixIn(Submenu, containerMethods, Object.keys(containerMethods));
mixIn(Menu, containerMethods, Object.keys(containerMethods));

export default namespace(
  { CheckMenuItem, IconMenuItem, Menu, MenuItem, PredefinedMenuItem, Submenu, itemFromKind },
  { NativeIcon },
);
