#include "platform/gtk/gtk_platform.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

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
    return std::make_unique<ShellWindow>(loop_, context_, schemes_, spec, setup,
                                         std::move(callbacks));
  }

 private:
  GtkEventLoop loop_;
  WebKitWebContext* context_;
  SchemeRouter schemes_;
};

}  // namespace

std::expected<std::unique_ptr<Platform>, std::string> createGtkPlatform() {
  if (!gtk_init_check(nullptr, nullptr)) {
    return std::unexpected("cannot open a display for the event loop");
  }
  return std::make_unique<GtkPlatform>();
}

}  // namespace zora::platform::gtk
