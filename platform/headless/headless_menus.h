#pragma once
// Menus and tray icons in memory: what is installed where, the context menus shown, the standard
// actions performed. Tests choose items and play the tray's events, which reach the application
// through the loop's guarded boundary as the real backend's do. Main thread only.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/event_loop.h"
#include "platform/menu_system.h"

namespace zora::platform::headless {

class HeadlessTray final : public TrayIcon {
 public:
  HeadlessTray(EventLoop& loop, TraySpec spec, TrayListener listener,
               std::vector<HeadlessTray*>& live)
      : loop_(loop), spec_(std::move(spec)), listener_(std::move(listener)), live_(live) {
    live_.push_back(this);
  }
  ~HeadlessTray() override { std::erase(live_, this); }

  void setIcon(std::optional<RgbaImage> icon) override { spec_.icon = std::move(icon); }
  void setMenu(std::shared_ptr<MenuNode> menu) override { spec_.menu = std::move(menu); }
  void setTooltip(std::optional<std::string> tooltip) override {
    spec_.tooltip = std::move(tooltip);
  }
  void setTitle(std::optional<std::string> title) override { spec_.title = std::move(title); }
  void setVisible(bool visible) override { visible_ = visible; }
  void setTempDirPath(std::optional<std::filesystem::path> path) override {
    spec_.tempDirPath = std::move(path);
  }
  void setIconAsTemplate(bool asTemplate) override { spec_.iconAsTemplate = asTemplate; }
  void setShowMenuOnLeftClick(bool onLeft) override { spec_.menuOnLeftClick = onLeft; }

  // What the icon shows now.
  const TraySpec& state() const { return spec_; }
  bool isVisible() const { return visible_; }
  // The user acts on the icon: the listener hears it as a loop job.
  void feed(const TrayEvent& event);

 private:
  EventLoop& loop_;
  TraySpec spec_;
  bool visible_ = true;
  TrayListener listener_;
  std::vector<HeadlessTray*>& live_;
};

// A context menu that was shown.
struct HeadlessPopup {
  std::string windowLabel;
  std::shared_ptr<MenuNode> menu;
  std::optional<LogicalPoint> at;
};

class HeadlessMenus final : public MenuSystem {
 public:
  explicit HeadlessMenus(EventLoop& loop) : loop_(loop) {}

  void setActions(MenuActions actions) override { actions_ = std::move(actions); }
  void setClickListener(std::function<void(const std::string&)> listener) override {
    clicked_ = std::move(listener);
  }
  std::shared_ptr<MenuNode> setApplicationMenu(std::shared_ptr<MenuNode> menu) override {
    return std::exchange(appMenu_, std::move(menu));
  }
  std::shared_ptr<MenuNode> setWindowMenu(Window& window, std::shared_ptr<MenuNode> menu) override {
    return std::exchange(windowMenus_[window.label()], std::move(menu));
  }
  void popup(Window& window, std::shared_ptr<MenuNode> menu,
             std::optional<LogicalPoint> at) override {
    popups_.push_back({window.label(), std::move(menu), at});
  }
  std::expected<std::unique_ptr<TrayIcon>, std::string> createTray(TraySpec spec,
                                                                   TrayListener listener) override {
    return std::make_unique<HeadlessTray>(loop_, std::move(spec), std::move(listener), trays_);
  }

  const std::shared_ptr<MenuNode>& applicationMenu() const { return appMenu_; }
  // The window's own menu, or null.
  std::shared_ptr<MenuNode> windowMenu(const std::string& label) const;
  const std::vector<HeadlessPopup>& popups() const { return popups_; }
  // The icons that exist now, in creation order.
  const std::vector<HeadlessTray*>& trays() const { return trays_; }
  // The standard actions performed so far, oldest first.
  const std::vector<StandardItem>& performed() const { return performed_; }

  // Chooses the first item with the id in any menu shown (the application's, the windows', the
  // context menus, the icons'), as the user would; false when none shows it.
  bool choose(const std::string& id);
  // Chooses the first standard item of the kind in any menu shown; false when none has one.
  bool choose(StandardItem kind);

 private:
  std::vector<std::shared_ptr<MenuNode>> shownMenus() const;
  bool chooseFirst(const std::function<bool(const MenuNode&)>& matches);

  EventLoop& loop_;
  MenuActions actions_;
  std::function<void(const std::string&)> clicked_;
  std::shared_ptr<MenuNode> appMenu_;
  std::map<std::string, std::shared_ptr<MenuNode>> windowMenus_;
  std::vector<HeadlessPopup> popups_;
  std::vector<HeadlessTray*> trays_;
  std::vector<StandardItem> performed_;
};

}  // namespace zora::platform::headless
