#include "platform/gtk/gtk_platform.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <set>

#include "platform/gtk/gtk_event_loop.h"
#include "platform/gtk/gtk_window.h"

namespace zora::platform::gtk {
namespace {

class GtkPlatform final : public Platform {
 public:
  GtkPlatform() : context_(webkit_web_context_new()), schemes_(context_) {}
  ~GtkPlatform() override { g_object_unref(context_); }

  EventLoop& loop() override { return loop_; }

  std::expected<std::unique_ptr<Window>, std::string> createWindow(
      const WindowSpec& spec, const WebViewSetup& setup, WindowCallbacks callbacks) override {
    auto window =
        std::make_unique<ShellWindow>(loop_, context_, schemes_, spec, setup, std::move(callbacks));
    windows_.insert(window.get());
    window->onGone([this, raw = window.get()] { windows_.erase(raw); });
    if (menuBar_) window->setMenuBar(*menuBar_, menuActions_);
    return window;
  }

  std::expected<std::optional<MenuBar>, std::string> installMenuBar(MenuBar menuBar,
                                                                    MenuActions actions) override {
    menuActions_ = std::move(actions);
    auto previous = std::exchange(menuBar_, std::move(menuBar));
    for (ShellWindow* window : windows_) window->setMenuBar(*menuBar_, menuActions_);
    return previous;
  }

 private:
  GtkEventLoop loop_;
  WebKitWebContext* context_;
  SchemeRouter schemes_;
  std::set<ShellWindow*> windows_;  // every window still alive, for the menu bar
  std::optional<MenuBar> menuBar_;
  MenuActions menuActions_;
};

}  // namespace

std::expected<std::unique_ptr<Platform>, std::string> createGtkPlatform() {
  if (!gtk_init_check(nullptr, nullptr)) {
    return std::unexpected("cannot open a display for the event loop");
  }
  return std::make_unique<GtkPlatform>();
}

}  // namespace zora::platform::gtk
