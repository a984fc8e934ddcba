#include "platform/gtk/gtk_platform.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string_view>

#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/gtk_event_loop.h"
#include "platform/gtk/gtk_menu_system.h"
#include "platform/gtk/gtk_screen.h"
#include "platform/gtk/gtk_signal.h"
#include "platform/gtk/gtk_window.h"

namespace zora::platform::gtk {
namespace {

// The file of the persistent cookies, inside the data folder.
constexpr const char* kCookieFile = "cookies.sqlite";

// Cookies, storage and caches kept in the store's folders from one run to the next, or nowhere
// beyond the run without a store.
GObjectPtr<WebKitWebsiteDataManager> dataManager(const std::optional<WebDataStore>& store) {
  if (!store) {
    return GObjectPtr<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new_ephemeral());
  }
  return GObjectPtr<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new(
      "base-data-directory", store->dataDirectory.c_str(), "base-cache-directory",
      store->cacheDirectory.c_str(), nullptr));
}

// One web context per data store: its web views share the engine's processes, its schemes and
// its cookies.
class WebContext {
 public:
  WebContext(EventLoop& loop, const std::optional<WebDataStore>& store)
      : context_(GObjectPtr<WebKitWebContext>::adopt(
            webkit_web_context_new_with_website_data_manager(dataManager(store).get()))),
        schemes_(loop, context_.get()),
        signals_(loop) {
    // The engine keeps cookies in memory only until told where to write them.
    if (store) {
      // The cookie database is opened where it is told; its folder must exist first. Without
      // it the engine keeps cookies for the run only, which is all that can be done.
      std::error_code ignored;
      std::filesystem::create_directories(store->dataDirectory, ignored);
      const std::string cookies = (store->dataDirectory / kCookieFile).string();
      webkit_cookie_manager_set_persistent_storage(
          webkit_web_context_get_cookie_manager(context_.get()), cookies.c_str(),
          WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    }
    // Nothing is ever downloaded; a link with a download attribute starts one by itself.
    signals_.connect<void(WebKitWebContext*, WebKitDownload*)>(
        context_.get(), "download-started",
        [](WebKitWebContext*, WebKitDownload* download) { webkit_download_cancel(download); });
  }

  WebKitWebContext* get() const { return context_.get(); }
  SchemeRouter& schemes() { return schemes_; }

 private:
  GObjectPtr<WebKitWebContext> context_;
  SchemeRouter schemes_;
  SignalScope signals_;
};

class GtkPlatform final : public Platform {
 public:
  EventLoop& loop() override { return loop_; }
  Screen& screen() override { return screen_; }

  std::expected<std::unique_ptr<Window>, std::string> createWindow(
      const WindowSpec& spec, const WebViewSetup& setup, WindowCallbacks callbacks) override {
    auto window = std::make_unique<ShellWindow>(
        loop_,
        [this](const std::optional<WebDataStore>& store) {
          WebContext& context = contextFor(store);
          return WebViewContext{context.get(), context.schemes()};
        },
        spec, setup, std::move(callbacks));
    menus_.addWindow(window.get());
    window->onGone([this, raw = window.get()] { menus_.removeWindow(raw); });
    return window;
  }

  MenuSystem& menus() override { return menus_; }

 private:
  WebContext& contextFor(const std::optional<WebDataStore>& store) {
    auto& context = contexts_[store];
    if (!context) context = std::make_unique<WebContext>(loop_, store);
    // Automation only when asked for exactly, as each web view is created.
    const char* automation = std::getenv("WEBVIEW_AUTOMATION");
    webkit_web_context_set_automation_allowed(context->get(),
                                              automation && std::string_view(automation) == "true");
    return *context;
  }

  GtkEventLoop loop_;
  GdkScreenView screen_;
  std::map<std::optional<WebDataStore>, std::unique_ptr<WebContext>> contexts_;
  GtkMenuSystem menus_{loop_};
};

}  // namespace

std::expected<std::unique_ptr<Platform>, std::string> createGtkPlatform(
    const DesktopIdentity& identity) {
  // Both names of WM_CLASS come from the program name; GDK reads it when the display opens.
  // The application name stays the program name's default: GDK titles its hidden leader window
  // with it, and a leader titled like the main window would stand in for it wherever a tool
  // looks windows up by title.
  g_set_prgname(identity.applicationId.c_str());
  if (!gtk_init_check(nullptr, nullptr)) {
    return std::unexpected("cannot open a display for the event loop");
  }
  gdk_set_program_class(identity.applicationId.c_str());
  gtk_window_set_default_icon_name(identity.applicationId.c_str());
  return std::make_unique<GtkPlatform>();
}

}  // namespace zora::platform::gtk
