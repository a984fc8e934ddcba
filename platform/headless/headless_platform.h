#pragma once
// The in-process backend for tests: a job queue drained by the thread that runs the loop, and
// windows and web views that only record what was asked of them.

#include <condition_variable>
#include <deque>
#include <mutex>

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

class HeadlessWebView final : public WebView {
 public:
  HeadlessWebView(std::string label, std::string url)
      : label_(std::move(label)), url_(std::move(url)) {}
  const std::string& label() const override { return label_; }
  void loadUrl(const std::string& url) override { url_ = url; }
  std::string url() const override { return url_; }

 private:
  std::string label_;
  std::string url_;
};

class HeadlessWindow final : public Window {
 public:
  HeadlessWindow(EventLoop& loop, const WindowSpec& spec, const WebViewSetup& setup,
                 WindowCallbacks callbacks);
  ~HeadlessWindow() override;

  const std::string& label() const override { return spec_.label; }
  WebView& webView() override { return webView_; }
  std::string title() const override { return spec_.title; }
  LogicalSize innerSize() const override { return {spec_.width, spec_.height}; }
  bool isVisible() const override { return spec_.visible; }
  bool isFocused() const override { return spec_.focus && spec_.visible; }
  bool isResizable() const override { return spec_.resizable; }
  bool isDecorated() const override { return spec_.decorations; }
  TitleBarStyle titleBarStyle() const override { return spec_.titleBarStyle; }
  bool isTitleHidden() const override { return spec_.hiddenTitle; }
  void requestClose() override;
  void destroy() override;

 private:
  EventLoop& loop_;
  WindowSpec spec_;
  HeadlessWebView webView_;
  WindowCallbacks callbacks_;
  bool destroyed_ = false;
};

class HeadlessPlatform final : public Platform {
 public:
  EventLoop& loop() override { return loop_; }
  std::expected<std::unique_ptr<Window>, std::string> createWindow(
      const WindowSpec& spec, const WebViewSetup& setup, WindowCallbacks callbacks) override;

  // How many windows were created over the run; tests use it to see that none was.
  int windowsCreated() const { return windowsCreated_; }

 private:
  HeadlessEventLoop loop_;
  int windowsCreated_ = 0;
};

}  // namespace zora::platform::headless
