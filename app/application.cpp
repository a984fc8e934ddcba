/*
 * Holds the running application together: it builds the bridge and the event system, registers
 * services, opens windows and web views, and turns what the windows report into events. Size,
 * move, focus, scale and theme reports go through announce, close and destroy reports through
 * their own handlers; these tell the page listeners first and then deliver the event to the
 * services and the callback. Two maps share one set of labels: windows_ owns each window,
 * furtherWebviews_ names the holder of each additional web view. Shutdown stops the background
 * tasks before it frees what they use.
 */
#include "app/application.h"

#include <fmt/format.h>

#include <algorithm>

#include "app/app_content.h"
#include "app/page_scripts.h"
#include "app/product_config.h"
#include "app/start_url.h"
#include "services/core/core_services.h"
#include "services/core/window_events.h"
#include "services/core/window_shapes.h"
#include "support/panic.h"
#include "support/z85.h"

namespace zora::app {

namespace {

// With no grant, nothing is admitted and no service has permissions to name.
class NoGrant final : public CommandGate {
 public:
  std::optional<AdmittingGrants> admit(std::string_view, const CallSite&) const override {
    return std::nullopt;
  }
  std::string refusalText(std::string_view service, std::string_view command,
                          const CallSite&) const override {
    // Service "menu" and command "open" give "menu.open not allowed. Plugin not found", whatever
    // the call site.
    return fmt::format("{}.{} not allowed. Plugin not found", service, command);
  }
  bool hasAppManifest() const override { return false; }
};

// The configuration records are checked when they are built: a front-end URL that does not
// parse here is a programming error, never a reason to class every page as remote.
Bridge::Settings bridgeSettings(const AppContext& context, std::string invokeKey) {
  const std::string& frontend = context.config.frontend.frontendUrl;
  auto base = url::Url::parse(frontend);
  if (!base) panic(fmt::format("the front-end URL `{}` is not a URL: {}", frontend, base.error()));
  // The key and the parsed URL are moved into the settings; the context is only read, so the
  // caller keeps it whole.
  return {std::move(invokeKey), std::move(*base), {}};
}

}  // namespace

Application::Application(platform::Platform& platform, AppContext context, std::string invokeKey,
                         SetupHook setup, RunEventCallback callback)
    : platform_(platform),
      context_(std::move(context)),
      setupHook_(std::move(setup)),
      callback_(std::move(callback)) {
  // From here on the code reads context_, since the parameter has been moved from.
  std::shared_ptr<const CommandGate> gate = context_.commandGate;
  if (!gate) gate = std::make_shared<NoGrant>();
  // The two lookups run when the bridge asks, not now, so they find services and web views that
  // are added later. They capture this, which is why the bridge must not outlive the application.
  bridge_ = std::make_unique<Bridge>(
      *this, bridgeSettings(context_, std::move(invokeKey)), std::move(gate),
      [this](std::string_view name) { return service(name); },
      [this](std::string_view label) { return webview(std::string(label)); });
  // Takes a reference to the bridge, so the bridge has to be built first. The members are declared
  // in the same order, which destroys the event system before the bridge.
  events_ = std::make_unique<services::core::EventSystem>(platform_.loop(), *bridge_);
  // Quit in any menu, the program's own or the page's, ends the application the same way.
  platform_.menus().setActions({.quit = [this] { terminate(); }});
}

Application::~Application() {
  // Waiting here keeps a job from touching a service while the list is being cleared. After a
  // normal run() the tasks have been stopped already; this covers an application that never ran or
  // left run() by an exception.
  tasks_.stopAndWait();
  // Services go first: they may still reach the event system and the bridge as they stop.
  services_.clear();
}

std::expected<void, std::string> Application::registerService(
    std::unique_ptr<ServicePlugin> service) {
  // The service joins the list only after it has initialised: during its own initialize it is not
  // found by service(), and it gets no run events. On failure it is destroyed on return, so its
  // name and error are formatted into the message first.
  auto ready = service->initialize(*this, context_.config.serviceSettings(service->name()));
  if (!ready) {
    return std::unexpected(
        fmt::format("failed to initialize plugin `{}`: {}", service->name(), ready.error()));
  }
  services_.push_back(std::move(service));
  return {};
}

bool Application::labelTaken(const std::string& label) const {
  // A window's own web view carries the window's label, so both maps have to be searched to keep
  // web view labels unique.
  return windows_.contains(label) || furtherWebviews_.contains(label);
}

std::expected<void, std::string> Application::createWindow(const platform::WindowSpec& spec) {
  if (labelTaken(spec.label)) {
    return std::unexpected(fmt::format("a webview with label `{}` already exists", spec.label));
  }
  auto startUrl = resolveStartUrl(spec.url, context_.config.frontend);
  if (!startUrl) return std::unexpected(startUrl.error());
  const std::string label = spec.label;
  // Until the window is in windows_, announce and the file drag callback drop what it reports, so
  // reports made during creation reach no listener.
  auto window = platform_.createWindow(spec,
                                       webViewSetup({.windowLabel = label,
                                                     .webviewLabel = label,
                                                     .startUrl = *startUrl,
                                                     .devtools = spec.devtools.value_or(true),
                                                     .incognito = spec.incognito}),
                                       windowCallbacks(label));
  if (!window) return std::unexpected(window.error());
  // The window is entered and its registries and listener state are opened before the two created
  // events go out, so a receiver that looks the label up finds it complete.
  windows_.emplace(label, std::move(*window));
  registries_.open(ResourceRegistries::Owner::Window, label);
  openWebviewState(label);
  services::core::emitWindowCreated(*events_, label);
  services::core::emitWebviewCreated(*events_, label);
  return {};
}

std::expected<void, std::string> Application::createWebview(const std::string& windowLabel,
                                                            const platform::WebViewSpec& spec) {
  platform::Window* holder = window(windowLabel);
  if (!holder) return std::unexpected("window not found");
  if (labelTaken(spec.label)) {
    return std::unexpected(fmt::format("a webview with label `{}` already exists", spec.label));
  }
  auto startUrl = resolveStartUrl(spec.url, context_.config.frontend);
  if (!startUrl) return std::unexpected(startUrl.error());
  // No devtools value is passed, so the default of true in WebViewPlace applies. The window label
  // given here is the first holder; reparentWebview may change it later.
  auto added = holder->addWebView(spec, webViewSetup({.windowLabel = windowLabel,
                                                      .webviewLabel = spec.label,
                                                      .startUrl = *startUrl,
                                                      .incognito = spec.incognito}));
  if (!added) return std::unexpected(added.error());
  furtherWebviews_.emplace(spec.label, windowLabel);
  openWebviewState(spec.label);
  services::core::emitWebviewCreated(*events_, spec.label);
  return {};
}

void Application::closeWebview(std::string label) {
  // A window's own web view cannot go alone: closing it asks the whole window to close, and that
  // request can still be prevented in onCloseRequested.
  if (platform::Window* own = window(label)) {
    own->requestClose();
    return;
  }
  auto found = furtherWebviews_.find(label);
  if (found == furtherWebviews_.end()) return;
  // Copied before the erase, which would leave a reference into the entry dangling. With the entry
  // gone first, windowOf already answers with an empty label while the view is being closed.
  const std::string windowLabel = found->second;
  furtherWebviews_.erase(found);
  if (platform::Window* holder = window(windowLabel)) holder->closeWebView(label);
  releaseWebviewState(label);
}

std::expected<void, std::string> Application::reparentWebview(const std::string& label,
                                                              const std::string& windowLabel) {
  platform::Window* target = window(windowLabel);
  if (!target) return std::unexpected("window not found");
  if (windows_.contains(label)) {
    return std::unexpected(
        fmt::format("the web view `{}` is its window's own and stays in it", label));
  }
  auto found = furtherWebviews_.find(label);
  platform::Window* holder = found == furtherWebviews_.end() ? nullptr : window(found->second);
  if (!holder) return std::unexpected("webview not found");
  // Moving a view to the window that already holds it succeeds without detaching it.
  if (holder == target) return {};
  auto view = holder->releaseWebView(label);
  if (!view) return std::unexpected("webview not found");
  // adoptWebView hands the view back when it refuses. The view then returns to its former holder,
  // and the map entry is left as it was, so label and holder still agree.
  if (auto refused = target->adoptWebView(std::move(view))) {
    holder->adoptWebView(std::move(refused));
    return std::unexpected("the window is closing");
  }
  // Written only after the target has taken the view; from then on windowOf and webview() resolve
  // to the new window.
  found->second = windowLabel;
  return {};
}

std::string Application::windowOf(const std::string& webviewLabel) const {
  if (windows_.contains(webviewLabel)) return webviewLabel;
  auto found = furtherWebviews_.find(webviewLabel);
  return found == furtherWebviews_.end() ? std::string() : found->second;
}

std::vector<std::pair<std::string, std::string>> Application::webviewReferences() {
  std::vector<std::pair<std::string, std::string>> references;
  // Yields one pair per web view, not per window: window "main" holding "main" and "side" gives
  // ("main", "main") and ("main", "side").
  for (const auto& [label, window] : windows_) {
    for (platform::WebView* view : window->webViews())
      references.emplace_back(label, view->label());
  }
  return references;
}

void Application::openWebviewState(const std::string& label) {
  events_->openWebview(label);
  registries_.open(ResourceRegistries::Owner::Webview, label);
}

void Application::releaseWebviewState(const std::string& label) {
  // Takes down in the reverse order of openWebviewState: the resources go while the listener state
  // still exists.
  registries_.release(ResourceRegistries::Owner::Webview, label);
  events_->forgetWebview(label);
}

platform::WindowCallbacks Application::windowCallbacks(const std::string& label) {
  using Kind = run_event::WindowEvent::Kind;
  using services::core::WindowEventKind;
  // Each callback copies the label, because the reference passed in need not live as long as the
  // window. The label also lets a callback check that its window is still in windows_.
  return {
      .closeRequested = [this, label] { onCloseRequested(label); },
      .destroyed = [this, label] { onDestroyed(label); },
      .resized =
          [this, label](platform::PhysicalSize size) {
            announce(WindowEventKind::Resize, toJson(size),
                     {.label = label, .kind = Kind::Resized, .size = size});
          },
      .moved =
          [this, label](platform::PhysicalPosition position) {
            announce(WindowEventKind::Move, toJson(position),
                     {.label = label, .kind = Kind::Moved, .position = position});
          },
      .focusChanged =
          [this, label](bool focused) {
            // One report maps to two event kinds, Focus or Blur; nullptr becomes a JSON null, as
            // these events carry no data.
            announce(focused ? WindowEventKind::Focus : WindowEventKind::Blur, nullptr,
                     {.label = label, .kind = focused ? Kind::Focused : Kind::Blurred});
          },
      .scaleFactorChanged =
          [this, label](double scaleFactor, platform::PhysicalSize size) {
            announce(WindowEventKind::ScaleChange,
                     {{"scaleFactor", scaleFactor}, {"size", toJson(size)}},
                     {.label = label,
                      .kind = Kind::ScaleFactorChanged,
                      .size = size,
                      .scaleFactor = scaleFactor});
          },
      .themeChanged =
          [this, label](platform::Theme theme) {
            announce(WindowEventKind::ThemeChanged, toJson(theme),
                     {.label = label, .kind = Kind::ThemeChanged, .theme = theme});
          },
      .fileDrag =
          [this, label](const platform::FileDrag& drag) {
            // Goes to the page listeners only: unlike the reports above, a file drag is not
            // delivered to the services or the callback.
            if (windows_.contains(label)) services::core::emitFileDrag(*events_, label, drag);
          },
  };
}

void Application::announce(services::core::WindowEventKind kind,
                           const nlohmann::ordered_json& payload, run_event::WindowEvent event) {
  if (!windows_.contains(event.label)) return;  // reported after the window went
  // The page hears first, and the event is moved only in the last step, since its label is still
  // needed here.
  services::core::emitWindowEvent(*events_, event.label, kind, jsonText(payload));
  deliver(std::move(event));
}

platform::WebViewSetup Application::webViewSetup(const WebViewPlace& place) {
  // A reference only within this method: the lambdas below capture it by copy, so they stay valid
  // after the place is gone.
  const std::string& label = place.webviewLabel;
  platform::WebViewSetup setup;
  setup.startUrl = place.startUrl;
  setup.devtools = place.devtools;
  // Cookies and storage outlive the run, in the application's own folders, unless the web view
  // is private.
  if (!place.incognito) setup.dataStore = platform::applicationDataStore(context_.directories);
  setup.allowNavigation = [this, label](const std::string& url) {
    // Each service can veto. The first refusal ends the search, so later services are not asked
    // about that URL; with no services, navigation is allowed.
    return std::ranges::all_of(services_,
                               [&](const auto& s) { return s->onNavigation(label, url); });
  };
  setup.onPageLoad = [this, label](const std::string& url, bool finished) {
    auto phase = finished ? PageLoadPhase::Finished : PageLoadPhase::Started;
    for (const auto& service : services_) service->onPageLoad(label, url, phase);
  };
  // The replaced document's listeners go with it, so that they hold back no later close request,
  // and so do its channels.
  setup.onDocumentCommitted = [this, label](const std::string&) {
    events_->replaceDocument(label);
    bridge_->documentCommitted(label);
  };
  setup.allowMediaCapture = [this](const std::string& url) { return bridge_->isLocal(url); };
  // A web view's calls are those of the window that holds it when they come: further web views
  // may move to another window.
  setup.schemeHandlers.emplace("ipc", [this, label](platform::SchemeRequest request,
                                                    std::shared_ptr<platform::SchemeReply> reply) {
    bridge_->handleSchemeRequest(windowOf(label), label, std::move(request), std::move(reply));
  });
  // The handler refers to the asset map inside context_, which is declared before windows_ and so
  // is destroyed after the windows. The origin comes from the start URL and stays the same when
  // the page navigates.
  setup.schemeHandlers.emplace(
      "appcontent",
      appContentHandler(context_.assets, context_.config.security.contentSecurityPolicy,
                        webviewOrigin(place.startUrl)));
  setup.onMessage = [this, label](const std::string& message) {
    bridge_->handleMessage(windowOf(label), label, message);
  };

  // The scripts receive the window label as it is at creation, whereas the two transports above
  // look the holder up again for each call.
  setup.documentStartScripts = documentStartScripts({
      .invokeKey = bridge_->invokeKey(),
      .windowLabel = place.windowLabel,
      .webviewLabel = label,
      .freezePrototype = context_.config.security.freezeObjectPrototype,
      .globalApi = context_.config.globalApi,
      .services = context_.serviceScripts,
  });
  return setup;
}

ServicePlugin* Application::service(std::string_view name) const {
  // The first match in registration order wins. The pointer is not owning and ends with the
  // service, at the latest when the destructor clears the list.
  for (const auto& service : services_) {
    if (service->name() == name) return service.get();
  }
  return nullptr;
}

platform::Window* Application::window(const std::string& label) {
  auto found = windows_.find(label);
  return found == windows_.end() ? nullptr : found->second.get();
}

std::vector<std::string> Application::windowLabels() const {
  std::vector<std::string> labels;
  for (const auto& [label, window] : windows_) labels.push_back(label);
  return labels;
}

int Application::run() {
  // An exception out of the loop skips the rest of this method; the destructor then stops the
  // tasks and clears the services.
  int code = platform_.loop().run([this] { setup(); });
  deliver(run_event::Exit{});
  // Background commands may still hold the bridge, the services and the registries.
  tasks_.stopAndWait();
  // Runs after the wait, because it frees the registries and windows that a background command
  // could still be using.
  cleanup();
  return code;
}

void Application::setup() {
  // Set before the first window is made, so isSetUp() is already true for the services' events and
  // the setup hook below. Ready is delivered only after both have succeeded.
  setUp_ = true;
  auto fail = [](const std::string& error) { panic("Failed to setup app: " + error); };
  for (const platform::WindowSpec& spec : context_.config.windows) {
    // A window configured with create off is left out here and can be created later through
    // createWindow.
    if (!spec.create) continue;
    if (auto created = createWindow(spec); !created) fail(created.error());
  }
  if (setupHook_) {
    if (auto done = setupHook_(*this); !done) {
      fail("error encountered during setup hook: " + done.error());
    }
  }
  deliver(run_event::Ready{});
}

RunEvent Application::deliver(RunEvent event) {
  // All receivers share one event object: what one service changes, the next one sees, and the
  // callback has the last word. A receiver must not register a service from here, since growing
  // services_ would invalidate this loop.
  for (auto& service : services_) service->onRunEvent(*this, event);
  if (callback_) callback_(*this, event);
  return event;
}

// A page that listens to the close request with its window's own target decides itself
// whether the window closes.
void Application::onCloseRequested(const std::string& label) {
  using services::core::WindowEventKind;
  // Read before the page hears of the request. It becomes the event's starting value for
  // prevented, which a service or the callback can still set or clear.
  const bool held = services::core::closeRequestHeld(*events_, label);
  services::core::emitWindowEvent(*events_, label, WindowEventKind::CloseRequested, "null");
  auto event =
      deliver(run_event::WindowEvent{label, run_event::WindowEvent::Kind::CloseRequested, held});
  if (std::get<run_event::WindowEvent>(event).prevented) return;
  // Looked up again, because a receiver of the event may have removed the window meanwhile.
  if (platform::Window* closing = window(label)) closing->destroy();
}

void Application::onDestroyed(const std::string& label) {
  // Erasing first makes a second report for the same label do nothing, and window(label) is null
  // for everyone told below.
  if (windows_.erase(label) == 0) return;
  services::core::emitWindowEvent(*events_, label, services::core::WindowEventKind::Destroyed,
                                  "null");
  // The window's further web views went with it.
  std::erase_if(furtherWebviews_, [&](const auto& entry) {
    if (entry.second != label) return false;
    // Released inside the predicate, while the entry and its label still exist; erase_if removes
    // the entry once true is returned.
    releaseWebviewState(entry.first);
    return true;
  });
  releaseWebviewState(label);
  registries_.release(ResourceRegistries::Owner::Window, label);
  deliver(run_event::WindowEvent{label, run_event::WindowEvent::Kind::Destroyed});
  // Closing the last window asks for an exit without a code, which receivers can tell from
  // requestExit, where the code is set.
  if (windows_.empty()) exitRequested(std::nullopt);
}

void Application::exitRequested(std::optional<int> code) {
  auto event = deliver(run_event::ExitRequested{code});
  if (!std::get<run_event::ExitRequested>(event).prevented) platform_.loop().exit(0);
}

bool Application::requestExit(int code) {
  // The request runs as a loop job, so its events are delivered on the loop. The result says
  // whether the job was posted, not whether the exit was allowed.
  return platform_.loop().post([this, code] { exitRequested(code); });
}

void Application::emitToAll(std::string_view event, const nlohmann::ordered_json& payload) {
  events_->emit(event, jsonText(payload));
}

std::optional<RgbaPixels> Application::defaultWindowIcon() const {
  if (context_.defaultWindowIcon.empty()) return std::nullopt;
  // The icon bytes must fill a square of kDefaultIconSide pixels a side, at four bytes a pixel.
  return RgbaPixels{context_.defaultWindowIcon, kDefaultIconSide, kDefaultIconSide};
}

platform::WebView* Application::webview(const std::string& label) {
  // A window label means that window's own web view; other labels go through the holder and are
  // matched among its views. The result is null when the label, its holder or the view is gone.
  if (platform::Window* owner = window(label)) return &owner->webView();
  auto found = furtherWebviews_.find(label);
  platform::Window* holder = found == furtherWebviews_.end() ? nullptr : window(found->second);
  if (!holder) return nullptr;
  auto views = holder->webViews();
  auto view = std::ranges::find(views, label, &platform::WebView::label);
  return view == views.end() ? nullptr : *view;
}

std::expected<void, std::string> Application::setApplicationHidden(bool hidden) {
  // Reaches the windows open now; one created later is not touched by this call.
  for (const auto& [label, window] : windows_) window->setHidden(hidden);
  return {};
}

std::expected<void, std::string> Application::setApplicationTheme(
    std::optional<platform::Theme> theme) {
  for (const auto& [label, window] : windows_) window->setTheme(theme);
  return {};
}

std::expected<void, std::string> Application::installMenuBar(platform::MenuBar menuBar) {
  // The quit action is passed again with the new bar, so Quit keeps leading to terminate().
  auto replaced = platform_.installMenuBar(std::move(menuBar), {.quit = [this] { terminate(); }});
  if (!replaced) return std::unexpected(replaced.error());
  return {};
}

void Application::terminate() {
  // Ends the loop without an ExitRequested event, so nothing can prevent it; run() still delivers
  // Exit afterwards.
  platform_.loop().exit(0);
}

bool Application::reopen() {
  bool anyVisible = false;
  // Visibility is taken before the event goes out, so a service that shows a window in response
  // does not change the answer. With no windows it is false.
  for (const auto& [label, window] : windows_) anyVisible = anyVisible || window->isVisible();
  deliver(run_event::Reopen{anyVisible});
  return anyVisible;
}

void Application::cleanup() {
  // Resources go first, while the windows they may belong to still exist.
  registries_.releaseAll();
  windows_.clear();
}

AppBuilder& AppBuilder::service(std::unique_ptr<ServicePlugin> service) {
  queued_.push_back(std::move(service));
  return *this;
}

AppBuilder& AppBuilder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}

AppBuilder& AppBuilder::onRunEvent(RunEventCallback callback) {
  callback_ = std::move(callback);
  return *this;
}

std::expected<std::unique_ptr<Application>, std::string> AppBuilder::build(
    platform::Platform& platform, AppContext context) && {
  // Made before the application, which needs the key to build its bridge; without a key nothing is
  // constructed. The builder's hooks and services are moved out below, so a builder serves for one
  // build.
  auto invokeKey = z85::randomKey();
  if (!invokeKey) return std::unexpected(invokeKey.error());
  auto app = std::make_unique<Application>(platform, std::move(context), std::move(*invokeKey),
                                           std::move(setup_), std::move(callback_));
  // Core services come first, so they receive each run event before the queued ones and win a
  // lookup by name if two share it. On a failure the application is destroyed on return, along
  // with the services registered so far.
  for (auto& service : services::core::makeCoreServices()) {
    if (auto ok = app->registerService(std::move(service)); !ok) return std::unexpected(ok.error());
  }
  for (auto& service : queued_) {
    if (auto ok = app->registerService(std::move(service)); !ok) return std::unexpected(ok.error());
  }
  return app;
}

}  // namespace zora::app
