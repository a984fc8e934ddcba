#pragma once
// A named native service: its lifecycle hooks and, optionally, a script it adds to every page.
// The application registers services in a fixed order and calls their hooks in that order.

#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "bridge/app_config.h"
#include "bridge/event_bus.h"
#include "bridge/invocation.h"
#include "bridge/run_event.h"
#include "platform/base_directories.h"
#include "platform/event_loop.h"
#include "platform/menu_system.h"
#include "platform/window.h"
#include "support/task_group.h"

namespace zora {

// The registries of native objects the page holds by rid (services/core/resource_registries.h).
class ResourceRegistries;

// An image as raw pixels: RGBA, rows top to bottom.
struct RgbaPixels {
  std::vector<std::uint8_t> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// What a service may ask of the running application.
class AppHandle {
 public:
  virtual ~AppHandle() = default;
  virtual const AppConfig& config() const = 0;
  virtual const AppIdentity& identity() const = 0;
  virtual platform::EventLoop& loop() = 0;
  // Where the user's folders lie for this run.
  virtual const platform::DirectoryEnvironment& directories() const = 0;
  // Emits an event to every listener of the application, whatever window or web view it
  // belongs to. Callable from any thread.
  virtual void emitToAll(std::string_view event, const nlohmann::ordered_json& payload) = 0;
  // The event bus: page and native listeners, emissions. Callable from any thread.
  virtual EventBus& events() = 0;
  // The application's, the windows' and the web views' resource registries. Any thread.
  virtual ResourceRegistries& resources() = 0;
  virtual std::optional<RgbaPixels> defaultWindowIcon() const = 0;
  // The window or web view with this label, or null. Main thread only.
  virtual platform::Window* window(const std::string& label) = 0;
  virtual platform::WebView* webview(const std::string& label) = 0;
  // The labels of every window, in label order. Main thread only.
  virtual std::vector<std::string> windowLabels() const = 0;
  // Creates a window and its web view, with the page scripts and transports every window gets;
  // refuses a label that is taken. Main thread only.
  virtual std::expected<void, std::string> createWindow(const platform::WindowSpec& spec) = 0;
  // Adds a further web view to the window `windowLabel`, with the page scripts and transports
  // every web view gets. Fails with "window not found" without that window and refuses a label
  // that a window or web view has. Main thread only.
  virtual std::expected<void, std::string> createWebview(const std::string& windowLabel,
                                                         const platform::WebViewSpec& spec) = 0;
  // Closes a web view. A window's own web view closes its window as the close button does; a
  // further one goes at once, with its resources and listeners. Main thread only. The label is a
  // copy: the caller's may belong to the web view that goes.
  virtual void closeWebview(std::string label) = 0;
  // Moves a further web view into the window `windowLabel`, at the same place in it; its calls
  // count as that window's from then on. A window's own web view stays in its window. Main
  // thread only.
  virtual std::expected<void, std::string> reparentWebview(const std::string& label,
                                                           const std::string& windowLabel) = 0;
  // Every web view as (window label, web-view label): windows in label order, each window's own
  // web view first. Main thread only.
  virtual std::vector<std::pair<std::string, std::string>> webviewReferences() = 0;
  // The monitors and the pointer. Main thread only.
  virtual platform::Screen& screen() = 0;
  // The application's, the windows' and the context menus, and the tray icons. Main thread only.
  virtual platform::MenuSystem& menus() = 0;
  // Hides every window of the application (the system's hide-application action), or shows them
  // again. Main thread only.
  virtual std::expected<void, std::string> setApplicationHidden(bool hidden) = 0;
  // The appearance of every window; nullopt follows the system. Main thread only.
  virtual std::expected<void, std::string> setApplicationTheme(
      std::optional<platform::Theme> theme) = 0;
  // The application's background work: jobs spawned here end before the application does.
  // Any thread.
  virtual TaskGroup& tasks() = 0;
  // Asks the loop to exit; callable from any thread. False when the loop takes no more requests.
  virtual bool requestExit(int code) = 0;
  // Ends the application through the termination path: no exit request, no way to prevent it.
  // Main thread only.
  virtual void terminate() = 0;
};

enum class PageLoadPhase { Started, Finished };

class ServicePlugin {
 public:
  explicit ServicePlugin(std::string name) : name_(std::move(name)) {}
  virtual ~ServicePlugin() = default;
  ServicePlugin(const ServicePlugin&) = delete;
  ServicePlugin& operator=(const ServicePlugin&) = delete;

  const std::string& name() const { return name_; }

  // The commands the page may call, by bare name.
  virtual const CommandTable& commands() const {
    static const CommandTable kNone;
    return kNone;
  }

  // The script run in every page document, when the service has one.
  virtual std::optional<std::string> pageScript() const { return std::nullopt; }

  // The script that adds the service's member to the global API object, when the application
  // installs that object.
  virtual std::optional<std::string> globalApiScript() const { return std::nullopt; }

  // Called once at registration with the service's own settings; an error stops the start.
  virtual std::expected<void, std::string> initialize(AppHandle& /*app*/,
                                                      const nlohmann::json& /*settings*/) {
    return {};
  }

  virtual void onRunEvent(AppHandle& /*app*/, RunEvent& /*event*/) {}

  // A main-frame navigation proceeds only when no service refuses it.
  virtual bool onNavigation(const std::string& /*webviewLabel*/, const std::string& /*url*/) {
    return true;
  }

  virtual void onPageLoad(const std::string& /*webviewLabel*/, const std::string& /*url*/,
                          PageLoadPhase /*phase*/) {}

 private:
  std::string name_;
};

}  // namespace zora
