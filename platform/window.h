#pragma once
// A native window with its one web view. Created by the Platform from a WindowSpec; every call
// is made on the main thread.

#include <functional>
#include <string>
#include <vector>

#include "platform/window_spec.h"

namespace zora::platform {

// What the application hears from a window. Each callback runs as a loop job of its own, never
// from inside a call the application made, so the application may destroy the window in it.
struct WindowCallbacks {
  std::function<void()> closeRequested;  // the user or the system asks to close the window
  std::function<void()> destroyed;       // the native window is gone
};

// Everything a web view is set up with before its first load.
struct WebViewSetup {
  std::string startUrl;
};

class WebView {
 public:
  virtual ~WebView() = default;
  virtual const std::string& label() const = 0;
  virtual void loadUrl(const std::string& url) = 0;
  // The URL of the main frame's current document, or the last URL asked for.
  virtual std::string url() const = 0;
};

struct LogicalSize {
  double width = 0;
  double height = 0;
  bool operator==(const LogicalSize&) const = default;
};

class Window {
 public:
  virtual ~Window() = default;
  virtual const std::string& label() const = 0;
  virtual WebView& webView() = 0;
  virtual std::string title() const = 0;
  virtual LogicalSize innerSize() const = 0;
  virtual bool isVisible() const = 0;
  virtual bool isFocused() const = 0;
  virtual bool isResizable() const = 0;
  virtual bool isDecorated() const = 0;
  virtual TitleBarStyle titleBarStyle() const = 0;
  virtual bool isTitleHidden() const = 0;
  // As if the user clicked the close button: the application hears closeRequested.
  virtual void requestClose() = 0;
  // Destroys the native window; the application hears destroyed.
  virtual void destroy() = 0;
};

}  // namespace zora::platform
