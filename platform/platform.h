#pragma once
// The operating system as the application sees it: an event loop and windows. One backend runs
// the real program (GTK + WebKitGTK), another runs everything in memory for tests.

#include <expected>
#include <memory>
#include <string>

#include "platform/event_loop.h"
#include "platform/menu.h"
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

  // Makes the menu bar the application's, in every window, and returns the one it replaces.
  // Main thread only.
  virtual std::expected<std::optional<MenuBar>, std::string> installMenuBar(
      MenuBar menuBar, MenuActions actions) = 0;
};

}  // namespace zora::platform
