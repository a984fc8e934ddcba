#pragma once
// The in-process backend for tests: a job queue drained by the thread that runs the loop, and
// windows and web views that only record what was asked of them.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <type_traits>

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

// Records what the application asks of it; tests play the page's part through the feed calls.
class HeadlessWebView final : public WebView {
 public:
  HeadlessWebView(std::string label, WebViewSetup setup)
      : label_(std::move(label)), setup_(std::move(setup)), url_(setup_.startUrl) {}
  const std::string& label() const override { return label_; }
  void loadUrl(const std::string& url) override { url_ = url; }
  std::string url() const override { return url_; }
  void evaluateScript(const std::string& script) override { evaluated_.push_back(script); }
  void toggleInspector() override { inspectorOpen_ = !inspectorOpen_; }

  const WebViewSetup& setup() const { return setup_; }
  const std::vector<std::string>& evaluatedScripts() const { return evaluated_; }
  bool isInspectorOpen() const { return inspectorOpen_; }
  // Hands a request to the scheme's handler; the reply records the answer. Main thread only.
  std::shared_ptr<class RecordedReply> feedSchemeRequest(const std::string& scheme,
                                                         SchemeRequest request);
  void feedMessage(const std::string& message);

 private:
  std::string label_;
  WebViewSetup setup_;
  std::string url_;
  std::vector<std::string> evaluated_;
  bool inspectorOpen_ = false;
};

// A scheme reply that keeps the response (or that the request was abandoned).
class RecordedReply final : public SchemeReply {
 public:
  void finish(SchemeResponse response) override {
    if (!done()) response_ = std::move(response);
  }
  void abandon() override { abandoned_ = true; }
  bool done() const { return response_.has_value() || abandoned_; }
  bool abandoned() const { return abandoned_; }
  const std::optional<SchemeResponse>& response() const { return response_; }

 private:
  std::optional<SchemeResponse> response_;
  bool abandoned_ = false;
};

class HeadlessWindow final : public Window {
 public:
  HeadlessWindow(EventLoop& loop, const WindowSpec& spec, const WebViewSetup& setup,
                 WindowCallbacks callbacks);
  ~HeadlessWindow() override;

  const std::string& label() const override { return spec_.label; }
  HeadlessWebView& webView() override { return webView_; }
  std::string title() const override { return spec_.title; }
  LogicalSize innerSize() const override { return {spec_.width, spec_.height}; }
  bool isVisible() const override { return spec_.visible; }
  bool isFocused() const override { return spec_.focus && spec_.visible; }
  void setHidden(bool hidden) override { hidden_ = hidden; }
  void setTheme(std::optional<Theme> theme) override { theme_ = theme; }
  bool isHidden() const { return hidden_; }
  // The appearance asked for; nullopt follows the system.
  std::optional<Theme> theme() const { return theme_; }
  bool isResizable() const override { return spec_.resizable; }
  bool isDecorated() const override { return spec_.decorations; }
  TitleBarStyle titleBarStyle() const override { return spec_.titleBarStyle; }
  bool isTitleHidden() const override { return spec_.hiddenTitle; }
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

 private:
  EventLoop& loop_;
  WindowSpec spec_;
  HeadlessWebView webView_;
  WindowCallbacks callbacks_;
  bool destroyed_ = false;
  bool hidden_ = false;
  std::optional<Theme> theme_;
};

class HeadlessPlatform final : public Platform {
 public:
  EventLoop& loop() override { return loop_; }
  std::expected<std::unique_ptr<Window>, std::string> createWindow(
      const WindowSpec& spec, const WebViewSetup& setup, WindowCallbacks callbacks) override;

  std::expected<std::optional<MenuBar>, std::string> installMenuBar(MenuBar menuBar,
                                                                    MenuActions actions) override;

  // How many windows were created over the run; tests use it to see that none was.
  int windowsCreated() const { return windowsCreated_; }
  const std::optional<MenuBar>& menuBar() const { return menuBar_; }
  // Chooses the item as the user would; false when no installed item has that kind.
  bool activate(StandardItem kind);

 private:
  HeadlessEventLoop loop_;
  int windowsCreated_ = 0;
  std::optional<MenuBar> menuBar_;
  MenuActions menuActions_;
};

}  // namespace zora::platform::headless
