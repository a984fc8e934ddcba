#pragma once
// The in-process backend for tests: a job queue drained by the thread that runs the loop, and
// windows and web views that only record what was asked of them.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>

#include "platform/headless/headless_menus.h"
#include "platform/platform.h"

namespace zora::platform::headless {

class HeadlessEventLoop final : public EventLoop {
 public:
  int run(Job onReady) override;
  bool post(Job job) override;
  void exit(int code) override;

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool exiting_ = false;
  bool ended_ = false;
  int exitCode_ = 0;
};

// Records what the application asks of it; tests play the page's and the engine's part through
// the feed calls, which reach the application's handlers through the loop's guarded boundary as
// the real backend's do. Main thread only.
class HeadlessWebView final : public WebView {
 public:
  // It lies at `position` with `size` inside its window.
  HeadlessWebView(EventLoop& loop, std::string label, WebViewSetup setup, PhysicalPosition position,
                  PhysicalSize size)
      : loop_(loop),
        label_(std::move(label)),
        setup_(std::move(setup)),
        url_(setup_.startUrl),
        documentUrl_(url_),
        position_(position),
        size_(size) {}
  const std::string& label() const override { return label_; }
  // Loads at once: the new document is committed before the call returns, and the commit is
  // reported as a loop job of its own.
  void loadUrl(const std::string& url) override;
  std::string url() const override { return url_; }
  std::string documentUrl() const override { return documentUrl_; }
  void evaluateScript(const std::string& script) override { evaluated_.push_back(script); }
  void toggleInspector() override { inspectorOpen_ = !inspectorOpen_; }
  PhysicalPosition position() const override { return position_; }
  PhysicalSize size() const override { return size_; }
  void setPosition(PhysicalPosition position) override { position_ = position; }
  void setSize(PhysicalSize size) override { size_ = size; }
  double scaleFactor() const override { return 1; }
  void setZoom(double factor) override { zoom_ = factor; }
  void setBackgroundColor(std::optional<Color> color) override { background_ = color; }
  void setVisible(bool visible) override { visible_ = visible; }
  void focus() override { focused_ = true; }
  void print() override { ++prints_; }
  // Clears at once and answers as a loop job of its own, as the engine does later.
  void clearBrowsingData(std::function<void(std::expected<void, std::string>)> done) override;
  int browsingDataClears() const { return clears_; }

  double zoom() const { return zoom_; }
  const std::optional<Color>& backgroundColor() const { return background_; }
  bool isVisible() const { return visible_; }
  bool isFocused() const { return focused_; }
  int prints() const { return prints_; }

  const WebViewSetup& setup() const { return setup_; }
  // The user agent it was created with; nullopt is the engine's own.
  std::optional<std::string> userAgent;
  // Whether files dragged onto it are reported, as its description asked.
  bool acceptsFileDrops = true;
  const std::vector<std::string>& evaluatedScripts() const { return evaluated_; }
  void forgetEvaluatedScripts() { evaluated_.clear(); }
  bool isInspectorOpen() const { return inspectorOpen_; }

  // A navigation whose document is not committed yet: url() names it while the current
  // document stays, until commitLoad().
  void startLoad(const std::string& url) { url_ = url; }
  // Reports the commit at once, through the loop's guarded boundary.
  void commitLoad();

  // Hands a request to the scheme's handler; the reply records the answer.
  std::shared_ptr<class RecordedReply> feedSchemeRequest(const std::string& scheme,
                                                         SchemeRequest request);
  void feedMessage(const std::string& message);
  // Whether the main frame may navigate to `url`.
  bool feedNavigation(const std::string& url);
  void feedPageLoad(const std::string& url, bool finished);
  // Whether the current document may use the camera and microphone.
  bool feedMediaRequest();
  // The window went: like the real engine, the web view stops calling the application.
  void detach();

 private:
  EventLoop& loop_;
  std::string label_;
  WebViewSetup setup_;
  std::string url_;
  std::string documentUrl_;
  std::vector<std::string> evaluated_;
  bool inspectorOpen_ = false;
  PhysicalPosition position_;
  PhysicalSize size_;
  double zoom_ = 1;
  std::optional<Color> background_;
  bool visible_ = true;
  bool focused_ = false;
  int prints_ = 0;
  int clears_ = 0;
};

// A scheme reply that keeps the response (or that the request was abandoned). Main thread only,
// like the real one.
class RecordedReply final : public SchemeReply {
 public:
  // An unanswered reply ends abandoned, as the real one does.
  ~RecordedReply() override;
  void finish(SchemeResponse response) override;
  void abandon() override;
  bool done() const { return response_.has_value() || abandoned_; }
  bool abandoned() const { return abandoned_; }
  const std::optional<SchemeResponse>& response() const { return response_; }

  // How many times, over the process, a reply was finished, abandoned or dropped unanswered on
  // a thread other than the one that made it (the main thread): the real engine must never see
  // that. Such a touch is counted and otherwise ignored.
  static int offThreadTouches() { return offThreadTouches_.load(); }

 private:
  bool touchedOnOwnThread() const;

  std::thread::id thread_ = std::this_thread::get_id();
  std::optional<SchemeResponse> response_;
  bool abandoned_ = false;
  static inline std::atomic<int> offThreadTouches_{0};
};

// One 1920 x 1080 monitor at the origin unless a test sets others; the pointer where a test puts
// it.
class HeadlessScreen final : public Screen {
 public:
  HeadlessScreen();
  std::vector<Monitor> monitors() const override { return monitors_; }
  std::optional<Monitor> primaryMonitor() const override;
  CursorPosition cursorPosition() const override { return cursor_; }

  // The first monitor is the primary one.
  void setMonitors(std::vector<Monitor> monitors) { monitors_ = std::move(monitors); }
  void moveCursor(CursorPosition at) { cursor_ = at; }
  void holdPrimaryButton(bool held) { primaryButtonHeld_ = held; }
  bool isPrimaryButtonHeld() const { return primaryButtonHeld_; }

 private:
  std::vector<Monitor> monitors_;
  CursorPosition cursor_;
  bool primaryButtonHeld_ = false;
};

// What a drag started from the page asked for.
struct HeadlessDrag {
  std::optional<ResizeDirection> resizeFrom;  // nullopt: the window is moved
  bool operator==(const HeadlessDrag&) const = default;
};

// Geometry at scale 1; a decorated window with a visible title bar has a frame around the
// client area (kTitleBarHeight above, nothing elsewhere).
class HeadlessWindow final : public Window {
 public:
  static constexpr std::int32_t kTitleBarHeight = 30;

  HeadlessWindow(EventLoop& loop, HeadlessScreen& screen, const WindowSpec& spec,
                 const WebViewSetup& setup, WindowCallbacks callbacks);
  ~HeadlessWindow() override;

  const std::string& label() const override { return spec_.label; }
  HeadlessWebView& webView() override { return webView_; }
  std::expected<WebView*, std::string> addWebView(const WebViewSpec& spec,
                                                  const WebViewSetup& setup) override;
  void closeWebView(const std::string& label) override;
  std::unique_ptr<WebView> releaseWebView(const std::string& label) override;
  std::unique_ptr<WebView> adoptWebView(std::unique_ptr<WebView> view) override;
  std::vector<WebView*> webViews() override;
  std::string title() const override { return spec_.title; }
  LogicalSize innerSize() const override { return {spec_.width, spec_.height}; }
  double scaleFactor() const override { return 1; }
  PhysicalSize physicalInnerSize() const override;
  PhysicalSize physicalOuterSize() const override;
  PhysicalPosition innerPosition() const override;
  PhysicalPosition outerPosition() const override { return position_; }
  void setOuterPosition(PhysicalPosition position) override { position_ = position; }
  bool isVisible() const override { return spec_.visible; }
  bool isFocused() const override { return focused_ && spec_.visible; }
  bool isMaximizable() const override { return spec_.maximizable; }
  bool isMinimizable() const override { return spec_.minimizable; }
  bool isClosable() const override { return spec_.closable; }
  bool isEnabled() const override { return enabled_; }
  bool isFullscreen() const override { return spec_.fullscreen; }
  bool isMaximized() const override { return maximized_; }
  bool isMinimized() const override { return minimized_; }
  Theme theme() const override { return theme_.value_or(Theme::Light); }
  void setMaximized(bool maximized) override { maximized_ = maximized; }
  void setMinimized(bool minimized) override { minimized_ = minimized; }
  std::expected<void, std::string> startDragging() override;
  std::expected<void, std::string> startResizeDragging(ResizeDirection direction) override;
  // The drags started so far, oldest first.
  const std::vector<HeadlessDrag>& drags() const { return drags_; }
  void setHidden(bool hidden) override { hidden_ = hidden; }
  void setTheme(std::optional<Theme> theme) override { theme_ = theme; }
  bool isHidden() const { return hidden_; }
  // The appearance asked for; nullopt follows the system.
  std::optional<Theme> requestedTheme() const { return theme_; }
  bool isResizable() const override { return spec_.resizable; }
  bool isDecorated() const override { return spec_.decorations; }
  TitleBarStyle titleBarStyle() const override { return spec_.titleBarStyle; }
  bool isTitleHidden() const override { return spec_.hiddenTitle; }
  std::expected<void, std::string> set(WindowSwitch which, bool on) override;
  // The settings that have no getter of their own: as set last, else as described.
  bool isOn(WindowSwitch which) const;
  SizeConstraints sizeConstraints() const override { return constraints_; }
  void setSizeConstraints(const SizeConstraints& constraints) override {
    constraints_ = constraints;
  }
  void setIcon(const IconPixels& icon) override { icon_ = icon; }
  const std::optional<IconPixels>& icon() const { return icon_; }
  void requestUserAttention(std::optional<AttentionRequest> request) override {
    attention_ = request;
  }
  const std::optional<AttentionRequest>& attentionRequest() const { return attention_; }
  void setCursorIcon(const std::string& cssName) override { cursorIcon_ = cssName; }
  const std::string& cursorIcon() const { return cursorIcon_; }
  // Moves the screen's pointer.
  void setCursorPosition(PhysicalPosition inClientArea) override;
  void setBackgroundColor(std::optional<Color> color) override { background_ = color; }
  const std::optional<Color>& backgroundColor() const { return background_; }
  void setTitle(const std::string& title) override { spec_.title = title; }
  void setInnerSize(PhysicalSize size) override;
  void focus() override { focused_ = true; }
  bool isAlwaysOnTop() const { return spec_.alwaysOnTop; }
  bool isAlwaysOnBottom() const { return spec_.alwaysOnBottom; }
  bool skipsTaskbar() const { return spec_.skipTaskbar; }
  void requestClose() override;
  void destroy() override;

  // Plays the system's part: posts one of the window's callbacks as a loop job, as a backend
  // does, e.g. fire(&WindowCallbacks::resized, PhysicalSize{800, 600}).
  template <class... Args>
  void fire(std::function<void(Args...)> WindowCallbacks::*which,
            std::type_identity_t<Args>... args) {
    const auto& callback = callbacks_.*which;
    if (destroyed_ || !callback) return;
    loop_.post([callback, ... args = std::move(args)] { callback(args...); });
  }
  // Plays a file drag over the web view with that label, at a position inside it: the window
  // reports it, at the position in its client area, when that web view accepts drops.
  void feedFileDrag(const std::string& webviewLabel, FileDrag drag);

 private:
  std::expected<void, std::string> startDrag(HeadlessDrag drag);

  EventLoop& loop_;
  HeadlessScreen& screen_;
  WindowSpec spec_;
  PhysicalPosition position_;
  bool maximized_;
  bool minimized_ = false;
  std::vector<HeadlessDrag> drags_;
  HeadlessWebView webView_;
  std::vector<std::unique_ptr<HeadlessWebView>> furtherViews_;
  WindowCallbacks callbacks_;
  bool destroyed_ = false;
  bool hidden_ = false;
  bool focused_ = spec_.focus;
  bool enabled_ = true;
  std::optional<Theme> theme_;
  std::map<WindowSwitch, bool> switches_;
  SizeConstraints constraints_;
  std::optional<IconPixels> icon_;
  std::optional<AttentionRequest> attention_;
  std::string cursorIcon_ = "default";
  std::optional<Color> background_;
};

class HeadlessPlatform final : public Platform {
 public:
  EventLoop& loop() override { return loop_; }
  HeadlessScreen& screen() override { return screen_; }
  std::expected<std::unique_ptr<Window>, std::string> createWindow(
      const WindowSpec& spec, const WebViewSetup& setup, WindowCallbacks callbacks) override;

  HeadlessMenus& menus() override { return menus_; }

  // How many windows were created over the run; tests use it to see that none was.
  int windowsCreated() const { return windowsCreated_; }
  // Chooses a standard item of the kind as the user would, through the loop's guarded boundary;
  // false when no menu shown has one.
  bool activate(StandardItem kind) { return menus_.choose(kind); }

 private:
  HeadlessEventLoop loop_;
  HeadlessScreen screen_;
  int windowsCreated_ = 0;
  HeadlessMenus menus_{loop_};
};

}  // namespace zora::platform::headless
