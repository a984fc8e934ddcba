#pragma once
// The menus the system shows (the application's menu, each window's own menu, context menus)
// and the icons of the status area. A window without a menu of its own shows the application's.
// Main thread only.

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/menu_model.h"
#include "platform/tray.h"
#include "platform/window.h"

namespace zora::platform {

// A point in a window's client area, in logical pixels.
struct LogicalPoint {
  double x = 0;
  double y = 0;
  bool operator==(const LogicalPoint&) const = default;
};

class MenuSystem {
 public:
  virtual ~MenuSystem() = default;
  // What the application does for the standard items it owns (Quit).
  virtual void setActions(MenuActions actions) = 0;
  // Where the ids of chosen items go (MenuNode::isClickable), from every menu and tray icon.
  virtual void setClickListener(std::function<void(const std::string& id)> listener) = 0;
  // Make the menu the application's; each returns the menu it replaced, or null.
  virtual std::shared_ptr<MenuNode> setApplicationMenu(std::shared_ptr<MenuNode> menu) = 0;
  virtual std::shared_ptr<MenuNode> setWindowMenu(Window& window,
                                                  std::shared_ptr<MenuNode> menu) = 0;
  // Shows the menu as a context menu in the window's client area, at the point or, without one,
  // where the pointer is. Returns at once; a chosen item is reported later.
  virtual void popup(Window& window, std::shared_ptr<MenuNode> menu,
                     std::optional<LogicalPoint> at) = 0;
  virtual std::expected<std::unique_ptr<TrayIcon>, std::string> createTray(
      TraySpec spec, TrayListener listener) = 0;
};

}  // namespace zora::platform
