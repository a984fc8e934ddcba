#include "platform/gtk/gtk_platform.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <set>
#include <string_view>

#include "platform/gtk/gtk_event_loop.h"
#include "platform/gtk/gtk_window.h"

namespace zora::platform::gtk {
namespace {

class GtkPlatform final : public Platform {
 public:
  GtkPlatform() : context_(webkit_web_context_new()), schemes_(context_) {
    // Nothing is ever downloaded; a link with a download attribute starts one by itself.
    g_signal_connect(context_, "download-started",
                     G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* download, gpointer) {
                       webkit_download_cancel(download);
                     }),
                     nullptr);
  }
  ~GtkPlatform() override { g_object_unref(context_); }

  EventLoop& loop() override { return loop_; }

  std::expected<std::unique_ptr<Window>, std::string> createWindow(
      const WindowSpec& spec, const WebViewSetup& setup, WindowCallbacks callbacks) override {
    // Automation only when asked for exactly, as each web view is created.
    const char* automation = std::getenv("WEBVIEW_AUTOMATION");
    webkit_web_context_set_automation_allowed(context_,
                                              automation && std::string_view(automation) == "true");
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
