#pragma once
// A ShellWindow holding one WebKitWebView, built from a WindowSpec.

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

#include "platform/event_loop.h"
#include "platform/gtk/gtk_file_chooser.h"
#include "platform/gtk/gtk_schemes.h"
#include "platform/menu.h"
#include "platform/window.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkAccelGroup GtkAccelGroup;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitPolicyDecision WebKitPolicyDecision;
typedef struct _WebKitPermissionRequest WebKitPermissionRequest;

namespace zora::platform::gtk {

class ShellWebView final : public WebView {
 public:
  ShellWebView(std::string label, WebKitWebView* view) : label_(std::move(label)), view_(view) {}
  const std::string& label() const override { return label_; }
  void loadUrl(const std::string& url) override;
  std::string url() const override;
  void evaluateScript(const std::string& script) override;
  void toggleInspector() override;
  void forget() { view_ = nullptr; }  // the widget went with its window

 private:
  std::string label_;
  WebKitWebView* view_;
  std::string requestedUrl_;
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
  bool isVisible() const override;
  bool isFocused() const override;
  bool isResizable() const override;
  bool isDecorated() const override;
  void setHidden(bool hidden) override;
  void setTheme(std::optional<Theme> theme) override;
  TitleBarStyle titleBarStyle() const override { return titleBarStyle_; }
  bool isTitleHidden() const override { return titleHidden_; }
  void requestClose() override;
  void destroy() override;

  void setMenuBar(const MenuBar& menuBar, const MenuActions& actions);
  // Runs when this object is destroyed.
  void onGone(std::function<void()> gone) { onGone_ = std::move(gone); }

 private:
  static int onDeleteEvent(GtkWidget*, void* event, ShellWindow* self);
  static void onDestroy(GtkWidget*, ShellWindow* self);
  static int onConfigure(GtkWidget*, void* event, ShellWindow* self);
  static int onFocusChange(GtkWidget*, void* event, ShellWindow* self);
  static void onScaleFactor(GtkWidget*, void* property, ShellWindow* self);
  static void onSystemTheme(void* settings, void* property, ShellWindow* self);
  static void onScriptMessage(void* manager, void* result, ShellWindow* self);
  static int onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, int type,
                            ShellWindow* self);
  static void onLoadChanged(WebKitWebView* view, int event, ShellWindow* self);
  static int onPermissionRequest(WebKitWebView* view, WebKitPermissionRequest* request,
                                 ShellWindow* self);
  WebKitWebView* createWebView(WebKitWebContext* context, const WebViewSetup& setup);
  // Stops routing the web view's messages and scheme requests: it is going or gone.
  void forgetWebView();
  GtkWidget* buildContent(const WindowSpec& spec, GtkWidget* view);
  void connectWindowEvents();
  bool isIconified() const;
  // The size of the client area, in physical pixels.
  PhysicalSize physicalInnerSize() const;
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
  WindowCallbacks callbacks_;
  std::function<void(const std::string&)> onMessage_;
  std::function<void()> onGone_;
  std::function<bool(const std::string&)> allowNavigation_;
  std::function<void(const std::string&, bool)> onPageLoad_;
  std::function<bool(const std::string&)> allowMediaCapture_;
  WebKitWebView* view_ = nullptr;
  GtkWidget* window_ = nullptr;
  GtkWidget* menuSlot_ = nullptr;
  GtkAccelGroup* accelerators_ = nullptr;
  std::unique_ptr<ShellWebView> webView_;
  std::unique_ptr<FileInputChooser> fileInputs_;
  // What was reported last, so that only changes are reported.
  PhysicalSize size_;
  std::optional<PhysicalPosition> position_;
  Theme theme_;
  bool hiddenByApplication_ = false;
};

}  // namespace zora::platform::gtk
