#pragma once
// One WebKitWebView with everything it is set up with: document-start scripts, the message
// handler, scheme routes, navigation and permission policies, file inputs, printing and its
// place inside the window. A window holds its own web view and any further ones.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/event_loop.h"
#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/gtk_file_chooser.h"
#include "platform/gtk/gtk_file_drop.h"
#include "platform/gtk/gtk_schemes.h"
#include "platform/gtk/gtk_signal.h"
#include "platform/window.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitPolicyDecision WebKitPolicyDecision;
typedef struct _WebKitPermissionRequest WebKitPermissionRequest;
typedef struct _WebKitPrintOperation WebKitPrintOperation;

namespace zora::platform::gtk {

// The web context a web view is made in, with the router of its schemes.
struct WebViewContext {
  WebKitWebContext* context;
  SchemeRouter& schemes;
};
// The context for a data store: one per store, so private web views share nothing kept.
using WebViewContextSource = std::function<WebViewContext(const std::optional<WebDataStore>&)>;

class ShellWebView final : public WebView {
 public:
  // Starts loading the setup's start page at once.
  ShellWebView(EventLoop& loop, const WebViewContextSource& contexts, std::string label,
               const WebViewSetup& setup, const std::optional<std::string>& userAgent);
  ~ShellWebView() override;
  ShellWebView(const ShellWebView&) = delete;
  ShellWebView& operator=(const ShellWebView&) = delete;

  const std::string& label() const override { return label_; }
  void loadUrl(const std::string& url) override;
  std::string url() const override;
  std::string documentUrl() const override { return documentUrl_; }
  void evaluateScript(const std::string& script) override;
  void toggleInspector() override;
  PhysicalPosition position() const override;
  PhysicalSize size() const override;
  void setPosition(PhysicalPosition position) override;
  void setSize(PhysicalSize size) override;
  double scaleFactor() const override;
  void setZoom(double factor) override;
  void setBackgroundColor(std::optional<Color> color) override;
  void setVisible(bool visible) override;
  void focus() override;
  void print() override;
  void clearBrowsingData(std::function<void(std::expected<void, std::string>)> done) override;

  // The widget, or null once forgotten.
  GtkWidget* widget() const;
  WebKitWebView* view() const { return view_.get(); }
  // Places the widget at a logical position and size inside its parent, from now on.
  void place(int x, int y);
  void resize(int width, int height);
  // Files dragged from other programs onto the web view go to `report` from now on, not to the
  // page.
  void acceptFileDrops(std::function<void(const FileDrag&)> report);
  bool acceptsFileDrops() const { return fileDrops_ != nullptr; }
  // Stops every handler, scheme route and dialog: the widget is going or gone.
  void forget();

 private:
  void connectSignals();
  bool decideNavigation(WebKitPolicyDecision* decision, int type);
  void loadChanged(int event);
  void permissionRequested(WebKitPermissionRequest* request);
  void scriptMessage(void* result);
  void printWith(GtkWidget* dialog);

  EventLoop& loop_;
  SchemeRouter& schemes_;
  std::string label_;
  std::function<void(const std::string&)> onMessage_;
  std::function<bool(const std::string&)> allowNavigation_;
  std::function<void(const std::string&, bool)> onPageLoad_;
  std::function<void(const std::string&)> onDocumentCommitted_;
  std::function<bool(const std::string&)> allowMediaCapture_;
  GObjectPtr<WebKitWebView> view_;
  std::unique_ptr<FileInputChooser> fileInputs_;
  std::unique_ptr<FileDropTarget> fileDrops_;
  // The open print dialog, and the last print operation, kept until the next one.
  GObjectPtr<GtkWidget> printDialog_;
  GObjectPtr<WebKitPrintOperation> printing_;
  std::string requestedUrl_;
  std::string documentUrl_;
  SignalScope viewSignals_;
  SignalScope printSignals_;
};

}  // namespace zora::platform::gtk
