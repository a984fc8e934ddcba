#pragma once
// The operating system as the application sees it: an event loop, windows, menus and tray
// icons. One backend runs the real program (GTK + WebKitGTK), another runs everything in memory
// for tests.

#include <expected>
#include <memory>
#include <string>

#include "platform/event_loop.h"
#include "platform/menu.h"
#include "platform/menu_model.h"
#include "platform/menu_system.h"
#include "platform/window.h"
#include "platform/window_spec.h"

namespace zora::platform {

// How the desktop knows the application: the id that names its desktop entry, its icon and its
// windows' class.
struct DesktopIdentity {
  std::string applicationId;
};

class Platform {
 public:
  virtual ~Platform() = default;
  virtual EventLoop& loop() = 0;
  virtual Screen& screen() = 0;
  // Main thread only.
  virtual std::expected<std::unique_ptr<Window>, std::string> createWindow(
      const WindowSpec& spec, const WebViewSetup& setup, WindowCallbacks callbacks) = 0;

  // Menus and tray icons. Main thread only.
  virtual MenuSystem& menus() = 0;

  // Makes the menu bar the application's menu, in every window without a menu of its own, with
  // Quit ending the application through `actions`; returns the menu it replaces, or null.
  // Main thread only.
  std::expected<std::shared_ptr<MenuNode>, std::string> installMenuBar(const MenuBar& menuBar,
                                                                       MenuActions actions) {
    menus().setActions(std::move(actions));
    return menus().setApplicationMenu(MenuNode::fromMenuBar(menuBar));
  }
};

}  // namespace zora::platform
