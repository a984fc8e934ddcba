// The `tray` namespace: icons in the system's status area, with their menus and mouse events.
import { Channel, Resource } from './core.js';
import { PhysicalPosition, PhysicalSize } from './dpi.js';
import { transformImage } from './image.js';
import { invoke } from './shared/internals.js';
import { namespace } from './shared/namespace.js';

function trayCommand(command, args = {}) {
  return invoke(`plugin:tray|${command}`, args);
}

function menuReference(menu) {
  return menu ? [menu.rid, menu.kind] : null;
}

// A tray event with its positions and size as geometry objects.
function trayEventFromMessage(event) {
  return {
    ...event,
    position: new PhysicalPosition(event.position),
    rect: { position: new PhysicalPosition(event.rect.position), size: new PhysicalSize(event.rect.size) },
  };
}

// The options of "new": the menu as its reference, the icon converted, and the `action` moved to
// the call's event channel.
function newTrayArguments(options) {
  const { action, ...converted } = options ?? {};
  if ('menu' in converted) converted.menu = menuReference(converted.menu);
  if ('icon' in converted) converted.icon = transformImage(converted.icon);
  const handler = new Channel();
  if (action) handler.onmessage = (event) => action(trayEventFromMessage(event));
  return { options: converted, handler };
}

export class TrayIcon extends Resource {
  constructor(rid, id) {
    super(rid);
    this.id = id;
  }

  static async new(options) {
    const [rid, id] = await trayCommand('new', newTrayArguments(options));
    return new TrayIcon(rid, id);
  }

  static async getById(id) {
    const rid = await trayCommand('get_by_id', { id });
    return rid === null ? null : new TrayIcon(rid, id);
  }

  static async removeById(id) {
    return trayCommand('remove_by_id', { id });
  }

  async setIcon(icon) {
    return trayCommand('set_icon', { rid: this.rid, icon: transformImage(icon) });
  }

  async setMenu(menu) {
    return trayCommand('set_menu', { rid: this.rid, menu: menuReference(menu) });
  }

  async setTooltip(tooltip) {
    return trayCommand('set_tooltip', { rid: this.rid, tooltip });
  }

  async setTitle(title) {
    return trayCommand('set_title', { rid: this.rid, title });
  }

  async setVisible(visible) {
    return trayCommand('set_visible', { rid: this.rid, visible });
  }

  async setTempDirPath(path) {
    return trayCommand('set_temp_dir_path', { rid: this.rid, path });
  }

  async setIconAsTemplate(asTemplate) {
    return trayCommand('set_icon_as_template', { rid: this.rid, asTemplate });
  }

  async setShowMenuOnLeftClick(onLeft) {
    return trayCommand('set_show_menu_on_left_click', { rid: this.rid, onLeft });
  }
}

// Both names change the same setting.
Object.defineProperty(TrayIcon.prototype, 'setMenuOnLeftClick', {
  value: TrayIcon.prototype.setShowMenuOnLeftClick,
  writable: true,
  configurable: true,
});

export default namespace({ TrayIcon });
