#pragma once
// Tray icons as StatusNotifierItems on the session bus: the desktop's status area (the host
// behind org.kde.StatusNotifierWatcher) shows the icon and calls back when the user acts on it.
// The icon travels as pixels (IconPixmap), so no file is written. The protocol reports an
// activation (left click), a secondary activation (middle click) and a context-menu request
// (right click), each with the pointer's position; it has no double click, no enter, move or
// leave, and no icon geometry. The menu opens as a GTK menu at the pointer (no dbusmenu).

#include <expected>
#include <memory>
#include <string>

#include "platform/gtk/gtk_menu.h"
#include "platform/tray.h"

namespace zora::platform::gtk {

// Fails when there is no session bus.
std::expected<std::unique_ptr<TrayIcon>, std::string> createStatusNotifierItem(
    const MenuContext& context, TraySpec spec, TrayListener listener);

}  // namespace zora::platform::gtk
