#pragma once
// A ShellWindow holding one WebKitWebView, built from a WindowSpec.

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

#include "platform/event_loop.h"
#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/gtk_file_chooser.h"
#include "platform/gtk/gtk_menu.h"
#include "platform/gtk/gtk_schemes.h"
#include "platform/gtk/gtk_signal.h"
#include "platform/menu.h"
#include "platform/window.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitPolicyDecision WebKitPolicyDecision;
typedef struct _WebKitPermissionRequest WebKitPermissionRequest;
typedef struct _WebKitPrintOperation WebKitPrintOperation;

namespace zora::platform::gtk {

class ShellWebView final : public WebView {
 public:
  ShellWebView(EventLoop& loop, std::string label, WebKitWebView* view)
      : label_(std::move(label)), view_(view), printSignals_(loop) {}
  ~ShellWebView() override { forget(); }
  const std::string& label() const override { return label_; }
  void loadUrl(const std::string& url) override;
  std::string url() const override;
  std::string documentUrl() const override { return documentUrl_; }
  void evaluateScript(const std::string& script) override;
  void toggleInspector() override;
  PhysicalPosition position() const override;
  PhysicalSize size() const override;
  void setZoom(double factor) override;
  void setBackgroundColor(std::optional<Color> color) override;
  void setVisible(bool visible) override;
  void focus() override;
  void print() override;
  // The main frame committed the document at `url`.
  void committed(std::string url) { documentUrl_ = std::move(url); }
  // The widget went with its window, and the print dialog goes with it.
  void forget();

 private:
  void printWith(GtkWidget* dialog);

  std::string label_;
  WebKitWebView* view_;
  // The open print dialog, and the last print operation, kept until the next one.
  GObjectPtr<GtkWidget> printDialog_;
  GObjectPtr<WebKitPrintOperation> printing_;
  SignalScope printSignals_;
  std::string requestedUrl_;
  std::string documentUrl_;
};

class ShellWindow final : public Window {
 public:
  ShellWindow(EventLoop& loop, WebKitWebContext* context, SchemeRouter& schemes,
              const WindowSpec& spec, const WebViewSetup& setup, WindowCallbacks callbacks);
  ~ShellWindow() override;

  const std::string& label() const override { return label_; }
  WebView& webView() override { return *webView_; }
  std::string title() const override;
  LogicalSize innerSize() const override;
  double scaleFactor() const override;
  PhysicalSize physicalInnerSize() const override;
  PhysicalSize physicalOuterSize() const override;
  PhysicalPosition innerPosition() const override;
  PhysicalPosition outerPosition() const override;
  void setOuterPosition(PhysicalPosition position) override;
  bool isVisible() const override;
  bool isFocused() const override;
  bool isResizable() const override;
  bool isDecorated() const override;
  bool isMaximizable() const override { return maximizable_; }
  bool isMinimizable() const override { return minimizable_; }
  bool isClosable() const override;
  bool isEnabled() const override;
  bool isFullscreen() const override;
  bool isMaximized() const override;
  bool isMinimized() const override;
  Theme theme() const override;
  void setMaximized(bool maximized) override;
  void setMinimized(bool minimized) override;
  std::expected<void, std::string> startDragging() override;
  std::expected<void, std::string> startResizeDragging(ResizeDirection direction) override;
  void setHidden(bool hidden) override;
  void setTheme(std::optional<Theme> theme) override;
  TitleBarStyle titleBarStyle() const override { return titleBarStyle_; }
  bool isTitleHidden() const override { return titleHidden_; }
  void requestClose() override;
  void destroy() override;

  // Shows the menu as the window's menu bar (none: no bar) and keeps it up to date.
  void showMenu(std::shared_ptr<MenuNode> menu, const MenuContext& context);
  // What the window's menus act on; null members once it is gone.
  MenuWindow menuTarget() const;
  // Runs when this object is destroyed.
  void onGone(std::function<void()> gone) { onGone_ = std::move(gone); }

 private:
  WebKitWebView* createWebView(WebKitWebContext* context, const WebViewSetup& setup);
  void connectWebView();
  void connectWindowEvents();
  bool decideNavigation(WebKitPolicyDecision* decision, int type);
  void loadChanged(int event);
  void permissionRequested(WebKitPermissionRequest* request);
  void scriptMessage(void* result);
  void onConfigure();
  void onDestroy();
  void onSystemTheme();
  // Stops routing the web view's messages and scheme requests: it is going or gone.
  void forgetWebView();
  GtkWidget* buildContent(const WindowSpec& spec, GtkWidget* view);
  bool isIconified() const;
  bool hasState(int flag) const;
  // The frame around the client area, in logical desktop pixels; the client area itself before
  // the window is on screen.
  struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
  };
  Rect frame() const;
  // Reports the inner size when it differs from the one reported last.
  void reportSize();
  // Runs the callback as a loop job of its own, when there is one.
  template <class... Args>
  void report(const std::function<void(Args...)>& callback, std::type_identity_t<Args>... args);

  EventLoop& loop_;
  SchemeRouter& schemes_;
  std::string label_;
  TitleBarStyle titleBarStyle_;
  bool titleHidden_;
  // GTK has no such window properties: the description's choice is kept.
  bool maximizable_;
  bool minimizable_;
  WindowCallbacks callbacks_;
  std::function<void(const std::string&)> onMessage_;
  std::function<void()> onGone_;
  std::function<bool(const std::string&)> allowNavigation_;
  std::function<void(const std::string&, bool)> onPageLoad_;
  std::function<void(const std::string&)> onDocumentCommitted_;
  std::function<bool(const std::string&)> allowMediaCapture_;
  GObjectPtr<WebKitWebView> view_;
  GObjectPtr<GtkWidget> window_;
  GtkWidget* menuSlot_ = nullptr;  // inside the window
  std::unique_ptr<GtkMenuBarView> menuBar_;
  std::unique_ptr<ShellWebView> webView_;
  std::unique_ptr<FileInputChooser> fileInputs_;
  // What was reported last, so that only changes are reported.
  PhysicalSize size_;
  std::optional<PhysicalPosition> position_;
  Theme theme_;
  bool hiddenByApplication_ = false;
  // The web view's handlers, the window's, and the screen-wide theme's; each set goes when what
  // it watches goes, and all of them with this object.
  SignalScope viewSignals_;
  SignalScope windowSignals_;
  SignalScope themeSignals_;
};

}  // namespace zora::platform::gtk
