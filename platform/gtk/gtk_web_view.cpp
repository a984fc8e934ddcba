#include "platform/gtk/gtk_web_view.h"

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace zora::platform::gtk {
namespace {

constexpr const char* kIpcObjectScript =
    "Object.defineProperty(window, 'ipc', { value: Object.freeze({ postMessage: function (message) "
    "{ window.webkit.messageHandlers.ipc.postMessage(message); } }) });";

// The content manager with the page's document-start scripts and, when the application takes
// the page's messages, the message handler "ipc".
GObjectPtr<WebKitUserContentManager> contentFor(const WebViewSetup& setup) {
  auto content = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  auto addScript = [&content](const char* source) {
    WebKitUserScript* script =
        webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content.get(), script);
    webkit_user_script_unref(script);
  };
  // The page posts to the message handler through a frozen window.ipc with one method.
  if (setup.onMessage) addScript(kIpcObjectScript);
  for (const std::string& source : setup.documentStartScripts) addScript(source.c_str());
  FileInputChooser::prepare(content.get());
  if (setup.onMessage) {
    webkit_user_content_manager_register_script_message_handler(content.get(), "ipc");
  }
  return content;
}

}  // namespace

ShellWebView::ShellWebView(EventLoop& loop, const WebViewContextSource& contexts, std::string label,
                           const WebViewSetup& setup, const std::optional<std::string>& userAgent)
    : loop_(loop),
      schemes_(contexts(setup.dataStore).schemes),
      label_(std::move(label)),
      onMessage_(setup.onMessage),
      allowNavigation_(setup.allowNavigation),
      onPageLoad_(setup.onPageLoad),
      onDocumentCommitted_(setup.onDocumentCommitted),
      allowMediaCapture_(setup.allowMediaCapture),
      viewSignals_(loop),
      printSignals_(loop) {
  WebKitWebContext* context = contexts(setup.dataStore).context;
  auto content = contentFor(setup);
  view_ = GObjectPtr<WebKitWebView>::retain(
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                   "user-content-manager", content.get(), nullptr)));
  fileInputs_ = std::make_unique<FileInputChooser>(loop_, view_.get());
  WebKitSettings* settings = webkit_web_view_get_settings(view_.get());
  webkit_settings_set_enable_developer_extras(settings, setup.devtools);
  if (userAgent) webkit_settings_set_user_agent(settings, userAgent->c_str());
  schemes_.add(view_.get(), setup.schemeHandlers);
  connectSignals();
  // Loading before the window is shown starts the web process early.
  loadUrl(setup.startUrl);
}

ShellWebView::~ShellWebView() {
  forget();
}

GtkWidget* ShellWebView::widget() const {
  return view_ ? GTK_WIDGET(view_.get()) : nullptr;
}

void ShellWebView::loadUrl(const std::string& url) {
  requestedUrl_ = url;
  if (view_) webkit_web_view_load_uri(view_.get(), url.c_str());
}

void ShellWebView::evaluateScript(const std::string& script) {
  if (!view_) return;
  webkit_web_view_evaluate_javascript(view_.get(), script.c_str(),
                                      static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
}

void ShellWebView::toggleInspector() {
  if (!view_) return;
  WebKitWebInspector* inspector = webkit_web_view_get_inspector(view_.get());
  // The inspector has a web view of its own exactly while it is open, docked or not.
  if (webkit_web_inspector_get_web_view(inspector)) {
    webkit_web_inspector_close(inspector);
  } else {
    webkit_web_inspector_show(inspector);
  }
}

// A web view lies at its margins from its parent's top-left corner: it is aligned to the start or
// fills its parent, and only place() sets margins. Reading the place from the parent rather than
// from the view's own allocation gives the right answer at once after a view is created or
// moved, before GTK's next layout pass has allocated it there.
PhysicalPosition ShellWebView::position() const {
  GtkWidget* widget = this->widget();
  if (!widget) return {};
  GtkWidget* parent = gtk_widget_get_parent(widget);
  if (!parent) return {};
  int x = 0, y = 0;
  gtk_widget_translate_coordinates(parent, gtk_widget_get_toplevel(widget),
                                   gtk_widget_get_margin_start(widget),
                                   gtk_widget_get_margin_top(widget), &x, &y);
  const int scale = gtk_widget_get_scale_factor(widget);
  return {x * scale, y * scale};
}

// A view sized by the page gets exactly its requested size from its parent, however much room
// the parent has; any other fills its parent. Reading the requested size answers at once after a
// view is created or resized, before GTK's next layout pass has allocated it.
PhysicalSize ShellWebView::size() const {
  GtkWidget* widget = this->widget();
  if (!widget) return {};
  int width = -1, height = -1;
  gtk_widget_get_size_request(widget, &width, &height);
  if (width < 0 || height < 0) {
    width = gtk_widget_get_allocated_width(widget);
    height = gtk_widget_get_allocated_height(widget);
  }
  const int scale = gtk_widget_get_scale_factor(widget);
  return {static_cast<std::uint32_t>(width * scale), static_cast<std::uint32_t>(height * scale)};
}

// GTK lays a widget out in logical pixels: margins from the parent's top-left corner and a
// requested size, with the widget aligned to the start so that it keeps that size. Margins
// cannot be negative, so a web view starts inside its parent. A view that filled its parent
// keeps the size it had there when it moves: aligned to the start without a size of its own, it
// would shrink to its natural 1 x 1.
void ShellWebView::place(int x, int y) {
  GtkWidget* w = widget();
  if (!w) return;
  int width = -1, height = -1;
  gtk_widget_get_size_request(w, &width, &height);
  if (width < 0 || height < 0) {
    resize(gtk_widget_get_allocated_width(w), gtk_widget_get_allocated_height(w));
  }
  gtk_widget_set_margin_start(w, std::clamp(x, 0, int{G_MAXINT16}));
  gtk_widget_set_margin_top(w, std::clamp(y, 0, int{G_MAXINT16}));
}

void ShellWebView::resize(int width, int height) {
  GtkWidget* w = widget();
  if (!w) return;
  gtk_widget_set_halign(w, GTK_ALIGN_START);
  gtk_widget_set_valign(w, GTK_ALIGN_START);
  gtk_widget_set_size_request(w, std::max(width, 1), std::max(height, 1));
}

void ShellWebView::setPosition(PhysicalPosition position) {
  const double scale = scaleFactor();
  place(static_cast<int>(std::lround(position.x / scale)),
        static_cast<int>(std::lround(position.y / scale)));
}

void ShellWebView::setSize(PhysicalSize size) {
  const double scale = scaleFactor();
  resize(static_cast<int>(std::lround(size.width / scale)),
         static_cast<int>(std::lround(size.height / scale)));
}

double ShellWebView::scaleFactor() const {
  GtkWidget* w = widget();
  return w ? gtk_widget_get_scale_factor(w) : 1;
}

void ShellWebView::setZoom(double factor) {
  if (view_) webkit_web_view_set_zoom_level(view_.get(), factor);
}

// The engine's own default is opaque white.
void ShellWebView::setBackgroundColor(std::optional<Color> color) {
  if (!view_) return;
  const Color chosen = color.value_or(Color{255, 255, 255, 255});
  const GdkRGBA rgba{chosen.red / 255.0, chosen.green / 255.0, chosen.blue / 255.0,
                     chosen.alpha / 255.0};
  webkit_web_view_set_background_color(view_.get(), &rgba);
}

void ShellWebView::setVisible(bool visible) {
  if (view_) gtk_widget_set_visible(GTK_WIDGET(view_.get()), visible);
}

void ShellWebView::focus() {
  if (view_) gtk_widget_grab_focus(GTK_WIDGET(view_.get()));
}

// GTK's print dialog, shown without a modal run: a nested loop would hold the application's
// jobs until the dialog closes. A second request brings the open dialog forward.
void ShellWebView::print() {
  if (!view_) return;
  if (printDialog_) {
    gtk_window_present(GTK_WINDOW(printDialog_.get()));
    return;
  }
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view_.get()));
  printDialog_ = GObjectPtr<GtkWidget>::retain(
      gtk_print_unix_dialog_new(nullptr, GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr));
  gtk_print_unix_dialog_set_embed_page_setup(GTK_PRINT_UNIX_DIALOG(printDialog_.get()), TRUE);
  printSignals_.connect<void(GtkDialog*, int)>(
      printDialog_.get(), "response", [this](GtkDialog* dialog, int response) {
        if (response == GTK_RESPONSE_OK) printWith(GTK_WIDGET(dialog));
        auto closing = std::exchange(printDialog_, {});
        gtk_widget_destroy(closing.get());
        printSignals_.disconnectAll();  // last: this handler goes with it
      });
  gtk_widget_show(printDialog_.get());
}

namespace {

// A clearing of the data store under way: it outlives the web view that asked for it.
struct PendingClear {
  EventLoop& loop;
  std::function<void(std::expected<void, std::string>)> done;

  static void finished(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<PendingClear> pending(static_cast<PendingClear*>(data));
    GError* error = nullptr;
    std::expected<void, std::string> outcome;
    if (!webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result,
                                                  &error)) {
      outcome = std::unexpected(error ? error->message : "the browsing data could not be cleared");
    }
    if (error) g_error_free(error);
    pending->loop.upcall([&] { pending->done(outcome); });
  }
};

}  // namespace

void ShellWebView::clearBrowsingData(std::function<void(std::expected<void, std::string>)> done) {
  if (!view_) {
    loop_.post([done = std::move(done)] { done(std::unexpected("the web view is closed")); });
    return;
  }
  webkit_website_data_manager_clear(webkit_web_view_get_website_data_manager(view_.get()),
                                    WEBKIT_WEBSITE_DATA_ALL, 0, nullptr, &PendingClear::finished,
                                    new PendingClear{loop_, std::move(done)});
}

void ShellWebView::printWith(GtkWidget* dialog) {
  auto* chooser = GTK_PRINT_UNIX_DIALOG(dialog);
  printing_ = GObjectPtr<WebKitPrintOperation>::adopt(webkit_print_operation_new(view_.get()));
  auto settings = GObjectPtr<GtkPrintSettings>::adopt(gtk_print_unix_dialog_get_settings(chooser));
  webkit_print_operation_set_print_settings(printing_.get(), settings.get());
  webkit_print_operation_set_page_setup(printing_.get(),
                                        gtk_print_unix_dialog_get_page_setup(chooser));
  webkit_print_operation_print(printing_.get());
}

void ShellWebView::acceptFileDrops(std::function<void(const FileDrag&)> report) {
  if (view_) fileDrops_ = std::make_unique<FileDropTarget>(loop_, widget(), std::move(report));
}

void ShellWebView::forget() {
  printSignals_.disconnectAll();
  if (printDialog_) gtk_widget_destroy(std::exchange(printDialog_, {}).get());
  printing_.reset();
  if (!view_) return;
  viewSignals_.disconnectAll();
  fileDrops_.reset();
  fileInputs_.reset();
  schemes_.remove(view_.get());
  view_.reset();
}

std::string ShellWebView::url() const {
  const char* uri = view_ ? webkit_web_view_get_uri(view_.get()) : nullptr;
  return uri ? uri : requestedUrl_;
}

void ShellWebView::connectSignals() {
  WebKitWebView* view = view_.get();
  if (onMessage_) {
    viewSignals_.connect<void(WebKitUserContentManager*, WebKitJavascriptResult*)>(
        webkit_web_view_get_user_content_manager(view), "script-message-received::ipc",
        [this](WebKitUserContentManager*, WebKitJavascriptResult* result) {
          scriptMessage(result);
        });
  }
  viewSignals_.connect<gboolean(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType)>(
      view, "decide-policy",
      [this](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
        return decideNavigation(decision, type);
      });
  viewSignals_.connect<void(WebKitWebView*, WebKitLoadEvent)>(
      view, "load-changed", [this](WebKitWebView*, WebKitLoadEvent event) { loadChanged(event); });
  viewSignals_.connect<gboolean(WebKitWebView*, WebKitPermissionRequest*)>(
      view, "permission-request",
      [this](WebKitWebView*, WebKitPermissionRequest* request) -> gboolean {
        // Other kinds of request are left to the engine, which declines them.
        if (!WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) return FALSE;
        permissionRequested(request);
        return TRUE;
      });
  // No second web view: window.open() and new-window links open nothing.
  viewSignals_.connect<GtkWidget*(WebKitWebView*, WebKitNavigationAction*)>(
      view, "create",
      [](WebKitWebView*, WebKitNavigationAction*) -> GtkWidget* { return nullptr; });
  // No dialog panels: alert shows nothing, confirm answers false, prompt answers null.
  viewSignals_.connect<gboolean(WebKitWebView*, WebKitScriptDialog*)>(
      view, "script-dialog",
      [](WebKitWebView*, WebKitScriptDialog* dialog) -> gboolean {
        if (webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_CONFIRM) {
          webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
        }
        return TRUE;
      },
      TRUE);
}

// The application's handlers below are copied before they are called: a handler may close its
// own window, which drops the originals.

bool ShellWebView::decideNavigation(WebKitPolicyDecision* decision, int type) {
  switch (static_cast<WebKitPolicyDecisionType>(type)) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      // Navigations of named frames are the page's own business.
      if (webkit_navigation_action_get_frame_name(action) || !allowNavigation_) return FALSE;
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      // A failed handler lets nothing through.
      const bool allowed = loop_.upcall(
          [allow = allowNavigation_, url = std::string(uri ? uri : "")] { return allow(url); },
          false);
      if (allowed) return FALSE;
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
      // What the view cannot show is dropped, never saved.
      if (!webkit_response_policy_decision_is_mime_type_supported(
              WEBKIT_RESPONSE_POLICY_DECISION(decision))) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

void ShellWebView::loadChanged(int event) {
  const char* uri = view_ ? webkit_web_view_get_uri(view_.get()) : nullptr;
  const std::string url = uri ? uri : "";
  // From here on the page's scripts are the new document's: it is the origin of their calls.
  if (event == WEBKIT_LOAD_COMMITTED) {
    documentUrl_ = url;
    if (onDocumentCommitted_) {
      auto onDocumentCommitted = onDocumentCommitted_;
      onDocumentCommitted(url);
    }
  }
  if (!onPageLoad_ || (event != WEBKIT_LOAD_STARTED && event != WEBKIT_LOAD_FINISHED)) return;
  auto onPageLoad = onPageLoad_;
  onPageLoad(url, event == WEBKIT_LOAD_FINISHED);
}

// The request names no origin: it comes from the document the view shows, as committed, never
// from a navigation that is still pending.
void ShellWebView::permissionRequested(WebKitPermissionRequest* request) {
  const bool allowed =
      allowMediaCapture_ &&
      loop_.upcall([allow = allowMediaCapture_, url = documentUrl_] { return allow(url); }, false);
  if (allowed) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
}

void ShellWebView::scriptMessage(void* result) {
  JSCValue* value =
      webkit_javascript_result_get_js_value(static_cast<WebKitJavascriptResult*>(result));
  if (!jsc_value_is_string(value)) return;  // the bridge only posts text
  GOwned<char, g_free> text(jsc_value_to_string(value));
  auto onMessage = onMessage_;
  onMessage(std::string(text.get()));
}

}  // namespace zora::platform::gtk
