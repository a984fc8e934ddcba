#pragma once
// The running application: its context, its services in registration order, its windows, and
// the lifecycle that ties them to the event loop (ready, close, exit requests, exit).

#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "bridge/bridge.h"
#include "bridge/service_plugin.h"
#include "platform/platform.h"
#include "services/core/event_system.h"
#include "services/core/resource_registries.h"
#include "services/core/window_events.h"

namespace zora::app {

class Application;

using SetupHook = std::function<std::expected<void, std::string>(Application&)>;
using RunEventCallback = std::function<void(Application&, RunEvent&)>;

class Application final : public AppHandle {
 public:
  Application(platform::Platform& platform, AppContext context, std::string invokeKey,
              SetupHook setup, RunEventCallback callback);
  ~Application() override;

  // Runs the event loop until the application ends and returns the loop's exit code. A panic in
  // any loop job is thrown again from here once the loop has stopped.
  int run();

  // Registers a service and initialises it at once with its settings.
  std::expected<void, std::string> registerService(std::unique_ptr<ServicePlugin> service);

  // Creates a window and its web view; refuses a label that is taken.
  std::expected<void, std::string> createWindow(const platform::WindowSpec& spec) override;

  // Makes the menu bar the application's; Quit ends the application through terminate().
  std::expected<void, std::string> installMenuBar(platform::MenuBar menuBar);

  const std::vector<std::unique_ptr<ServicePlugin>>& services() const { return services_; }
  const AppContext& context() const { return context_; }
  Bridge& bridge() { return *bridge_; }
  ServicePlugin* service(std::string_view name) const;
  bool isSetUp() const { return setUp_; }

  // The reopen request of the system (a click on the Dock icon): tells every service and returns
  // whether the system should do its standard reopen handling. Never creates a window.
  bool reopen();

  // AppHandle
  const AppConfig& config() const override { return context_.config; }
  const AppIdentity& identity() const override { return context_.identity; }
  platform::EventLoop& loop() override { return platform_.loop(); }
  const platform::DirectoryEnvironment& directories() const override {
    return context_.directories;
  }
  void emitToAll(std::string_view event, const nlohmann::ordered_json& payload) override;
  EventBus& events() override { return *events_; }
  TaskGroup& tasks() override { return tasks_; }
  ResourceRegistries& resources() override { return registries_; }
  std::optional<RgbaPixels> defaultWindowIcon() const override;
  platform::Window* window(const std::string& label) override;
  platform::WebView* webview(const std::string& label) override;
  std::vector<std::string> windowLabels() const override;
  std::expected<void, std::string> createWebview(const std::string& windowLabel,
                                                 const platform::WebViewSpec& spec) override;
  void closeWebview(std::string label) override;
  std::expected<void, std::string> reparentWebview(const std::string& label,
                                                   const std::string& windowLabel) override;
  std::vector<std::pair<std::string, std::string>> webviewReferences() override;
  platform::Screen& screen() override { return platform_.screen(); }
  platform::MenuSystem& menus() override { return platform_.menus(); }
  std::expected<void, std::string> setApplicationHidden(bool hidden) override;
  std::expected<void, std::string> setApplicationTheme(
      std::optional<platform::Theme> theme) override;
  bool requestExit(int code) override;
  void terminate() override;

 private:
  void setup();
  // Passes the event to every service in order, then to the callback; returns it as they left it.
  RunEvent deliver(RunEvent event);
  void onCloseRequested(const std::string& label);
  void onDestroyed(const std::string& label);
  platform::WindowCallbacks windowCallbacks(const std::string& label);
  // Tells the window's page listeners and then every service and the callback, while the window
  // is still there.
  void announce(services::core::WindowEventKind kind, const nlohmann::ordered_json& payload,
                run_event::WindowEvent event);
  void exitRequested(std::optional<int> code);
  void cleanup();
  // What every web view is created with: its scripts, transports and handlers.
  struct WebViewPlace {
    std::string windowLabel;
    std::string webviewLabel;
    std::string startUrl;
    bool devtools = true;
    bool incognito = false;
  };
  platform::WebViewSetup webViewSetup(const WebViewPlace& place);
  // A web view's registry and listeners, opened as it comes and released as it goes.
  void openWebviewState(const std::string& label);
  void releaseWebviewState(const std::string& label);
  bool labelTaken(const std::string& label) const;
  // The label of the window that holds the web view now; empty when it is gone.
  std::string windowOf(const std::string& webviewLabel) const;

  platform::Platform& platform_;
  AppContext context_;
  SetupHook setupHook_;
  RunEventCallback callback_;
  std::vector<std::unique_ptr<ServicePlugin>> services_;
  std::map<std::string, std::unique_ptr<platform::Window>> windows_;
  // The further web views, by label, with the label of the window that holds each.
  std::map<std::string, std::string> furtherWebviews_;
  std::unique_ptr<Bridge> bridge_;
  std::unique_ptr<services::core::EventSystem> events_;  // evaluates through the bridge
  ResourceRegistries registries_;
  bool setUp_ = false;
  // Declared last, so that it is destroyed first: its jobs reach everything above.
  TaskGroup tasks_;
};

// The services and the setup callback an application starts with.
class AppBuilder {
 public:
  AppBuilder& service(std::unique_ptr<ServicePlugin> service);
  AppBuilder& setup(SetupHook hook);
  AppBuilder& onRunEvent(RunEventCallback callback);

  // Registers the core services, then initialises the queued ones in order. Fails with
  // "failed to initialize plugin `{name}`: {error}" for the first service that fails.
  std::expected<std::unique_ptr<Application>, std::string> build(platform::Platform& platform,
                                                                 AppContext context) &&;

 private:
  std::vector<std::unique_ptr<ServicePlugin>> queued_;
  SetupHook setup_;
  RunEventCallback callback_;
};

}  // namespace zora::app
