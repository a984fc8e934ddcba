#pragma once
// A ShellWindow holding its own WebKitWebView and any further ones, built from a WindowSpec.

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

#include "platform/event_loop.h"
#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/gtk_menu.h"
#include "platform/gtk/gtk_signal.h"
#include "platform/gtk/gtk_web_view.h"
#include "platform/menu.h"
#include "platform/window.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkCssProvider GtkCssProvider;
typedef struct _GdkWindow GdkWindow;

namespace zora::platform::gtk {

class ShellWindow final : public Window {
 public:
  ShellWindow(EventLoop& loop, WebViewContextSource contexts, const WindowSpec& spec,
              const WebViewSetup& setup, WindowCallbacks callbacks);
  ~ShellWindow() override;

  const std::string& label() const override { return label_; }
  WebView& webView() override { return *webView_; }
  std::expected<WebView*, std::string> addWebView(const WebViewSpec& spec,
                                                  const WebViewSetup& setup) override;
  void closeWebView(const std::string& label) override;
  std::unique_ptr<WebView> releaseWebView(const std::string& label) override;
  std::unique_ptr<WebView> adoptWebView(std::unique_ptr<WebView> view) override;
  std::vector<WebView*> webViews() override;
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
  std::expected<void, std::string> set(WindowSwitch which, bool on) override;
  SizeConstraints sizeConstraints() const override { return constraints_; }
  void setSizeConstraints(const SizeConstraints& constraints) override;
  void setIcon(const IconPixels& icon) override;
  void requestUserAttention(std::optional<AttentionRequest> request) override;
  void setCursorIcon(const std::string& cssName) override;
  void setCursorPosition(PhysicalPosition inClientArea) override;
  void setBackgroundColor(std::optional<Color> color) override;
  void setTitle(const std::string& title) override;
  void setInnerSize(PhysicalSize size) override;
  void focus() override;
  void requestClose() override;
  void destroy() override;

  // Shows the menu as the window's menu bar (none: no bar) and keeps it up to date.
  void showMenu(std::shared_ptr<MenuNode> menu, const MenuContext& context);
  // What the window's menus act on; null members once it is gone.
  MenuWindow menuTarget() const;
  // Runs when this object is destroyed.
  void onGone(std::function<void()> gone) { onGone_ = std::move(gone); }

 private:
  void connectWindowEvents();
  void onConfigure();
  void onDestroy();
  void onSystemTheme();
  // Stops every web view's handlers and routes: the window is going or gone.
  void forgetWebViews();
  GtkWidget* buildContent(const WindowSpec& spec, GtkWidget* view);
  bool isIconified() const;
  // The window's own GDK window, made if it is not yet; null once the window is gone.
  GdkWindow* nativeWindow() const;
  void applySizeConstraints();
  // The chosen cursor, or none while it is hidden, over the window and its web views.
  void applyCursor();
  void ignoreCursorEvents(bool ignore);
  std::expected<void, std::string> grabCursor(bool grab);
  bool hasState(int flag) const;
  // The frame around the client area, in logical desktop pixels; the client area itself before
  // the window is on screen.
  struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
  };
  Rect frame() const;
  // Passes a web view's file drags on to the application.
  std::function<void(const FileDrag&)> fileDragReport();
  // Reports the inner size when it differs from the one reported last.
  void reportSize();
  // Runs the callback as a loop job of its own, when there is one.
  template <class... Args>
  void report(const std::function<void(Args...)>& callback, std::type_identity_t<Args>... args);

  EventLoop& loop_;
  WebViewContextSource contexts_;
  std::string label_;
  TitleBarStyle titleBarStyle_;
  bool titleHidden_;
  // GTK has no such window properties: the description's choice is kept.
  bool maximizable_;
  bool minimizable_;
  WindowCallbacks callbacks_;
  std::function<void()> onGone_;
  GObjectPtr<GtkWidget> window_;
  GtkWidget* menuSlot_ = nullptr;  // inside the window
  GtkWidget* views_ = nullptr;     // the overlay of the web views, inside the window
  GtkWidget* titleRow_ = nullptr;  // the floating buttons and menu, when overlaid
  std::unique_ptr<GtkMenuBarView> menuBar_;
  std::unique_ptr<ShellWebView> webView_;
  std::vector<std::unique_ptr<ShellWebView>> furtherViews_;
  // What was reported last, so that only changes are reported.
  PhysicalSize size_;
  std::optional<PhysicalPosition> position_;
  Theme theme_;
  bool hiddenByApplication_ = false;
  SizeConstraints constraints_;
  std::string cursorName_ = "default";
  bool cursorVisible_ = true;
  // The window's own background, while the page chose one.
  GObjectPtr<GtkCssProvider> background_;
  // The window's handlers and the screen-wide theme's; each set goes when what it watches goes,
  // and both with this object.
  SignalScope windowSignals_;
  SignalScope themeSignals_;
};

}  // namespace zora::platform::gtk
