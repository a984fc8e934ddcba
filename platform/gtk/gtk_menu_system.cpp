/*
 * Chooses the menu each window shows and hands it over whenever the choice changes. An entry in
 * windowMenus_ wins over appMenu_, and showIn applies that rule for a new window, a new
 * application menu and a new window menu alike. The windows are held as plain pointers, so
 * removeWindow has to run before one of them dangles.
 */
#include "platform/gtk/gtk_menu_system.h"

#include "platform/gtk/gtk_tray.h"

namespace zora::platform::gtk {

GtkMenuSystem::GtkMenuSystem(EventLoop& loop) : context_(loop) {
  // The menu's Hide and Show All: every window of the application, each the way it hides itself.
  context_.hideApplication = [this](bool hidden) {
    // Runs over a copy of the set, so a window added or removed during setHidden cannot invalidate
    // the iterator.
    for (ShellWindow* window : std::set(windows_)) window->setHidden(hidden);
  };
}

void GtkMenuSystem::addWindow(ShellWindow* window) {
  windows_.insert(window);
  showIn(window);
}

void GtkMenuSystem::removeWindow(ShellWindow* window) {
  windows_.erase(window);
  windowMenus_.erase(window);
}

void GtkMenuSystem::showIn(ShellWindow* window) {
  auto own = windowMenus_.find(window);
  window->showMenu(own != windowMenus_.end() ? own->second : appMenu_, context_);
}

std::shared_ptr<MenuNode> GtkMenuSystem::setApplicationMenu(std::shared_ptr<MenuNode> menu) {
  auto previous = std::exchange(appMenu_, std::move(menu));
  for (ShellWindow* window : windows_) {
    if (!windowMenus_.contains(window)) showIn(window);
  }
  return previous;
}

std::shared_ptr<MenuNode> GtkMenuSystem::setWindowMenu(Window& window,
                                                       std::shared_ptr<MenuNode> menu) {
  auto* shell = dynamic_cast<ShellWindow*>(&window);
  // The caller cannot tell this null from that of a window that had no menu of its own.
  if (!shell || !windows_.contains(shell)) return nullptr;
  std::shared_ptr<MenuNode> previous;
  if (auto own = windowMenus_.find(shell); own != windowMenus_.end()) previous = own->second;
  // A null menu is stored as well, and the entry alone counts: the window then shows null instead
  // of the application's menu, and setApplicationMenu passes it by.
  windowMenus_[shell] = std::move(menu);
  showIn(shell);
  return previous;
}

void GtkMenuSystem::popup(Window& window, std::shared_ptr<MenuNode> menu,
                          std::optional<LogicalPoint> at) {
  auto* shell = dynamic_cast<ShellWindow*>(&window);
  if (!shell || !menu) return;
  popupContextMenu(context_, shell->menuTarget(), std::move(menu), at);
}

std::expected<std::unique_ptr<TrayIcon>, std::string> GtkMenuSystem::createTray(
    TraySpec spec, TrayListener listener) {
  return createStatusNotifierItem(context_, std::move(spec), std::move(listener));
}

}  // namespace zora::platform::gtk
