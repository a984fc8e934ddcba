#pragma once
// The menus of the GTK backend: the application's menu drawn in every window that has no menu of
// its own, window menus, context menus over a window's web view, and tray icons.

#include <map>
#include <memory>
#include <set>

#include "platform/gtk/gtk_menu.h"
#include "platform/gtk/gtk_window.h"
#include "platform/menu_system.h"

namespace zora::platform::gtk {

class GtkMenuSystem final : public MenuSystem {
 public:
  explicit GtkMenuSystem(EventLoop& loop);

  void setActions(MenuActions actions) override { context_.actions = std::move(actions); }
  void setClickListener(std::function<void(const std::string&)> listener) override {
    context_.clicked = std::move(listener);
  }
  std::shared_ptr<MenuNode> setApplicationMenu(std::shared_ptr<MenuNode> menu) override;
  std::shared_ptr<MenuNode> setWindowMenu(Window& window, std::shared_ptr<MenuNode> menu) override;
  void popup(Window& window, std::shared_ptr<MenuNode> menu,
             std::optional<LogicalPoint> at) override;
  std::expected<std::unique_ptr<TrayIcon>, std::string> createTray(TraySpec spec,
                                                                   TrayListener listener) override;

  // A window came: it shows the application's menu. It went: it is forgotten.
  void addWindow(ShellWindow* window);
  void removeWindow(ShellWindow* window);

 private:
  // The window's own menu, else the application's.
  void showIn(ShellWindow* window);

  MenuContext context_;
  std::shared_ptr<MenuNode> appMenu_;
  std::set<ShellWindow*> windows_;  // every window still alive
  std::map<ShellWindow*, std::shared_ptr<MenuNode>> windowMenus_;
};

}  // namespace zora::platform::gtk
