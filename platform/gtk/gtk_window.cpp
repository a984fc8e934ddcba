#include "platform/gtk/gtk_window.h"

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <webkit2/webkit2.h>

#include <string>
#include <utility>

#include "platform/gtk/gtk_menu.h"
#include "platform/gtk/gtk_screen.h"
#include "platform/gtk/gtk_theme.h"

namespace zora::platform::gtk {
namespace {

// The overlay title bar: the page fills the window from its top edge and the window buttons
// float over the page's top-left corner. The CSS removes the client-side frame so the content
// starts at 0,0, and makes the button box see-through.
constexpr const char* kOverlayCss =
    "headerbar.overlay-titlebar { background: none; border: none; box-shadow: none;"
    " min-height: 0; padding: 6px 8px; }\n"
    "window.csd decoration, window.solid-csd decoration { margin: 0; padding: 0; border: none;"
    " box-shadow: none; }\n"
    "menubar.overlay-menubar { background: rgba(255, 255, 255, 0.6); border: none;"
    " box-shadow: none; }\n";

void installOverlayCssOnce() {
  static bool installed = false;
  if (std::exchange(installed, true)) return;
  auto provider = GObjectPtr<GtkCssProvider>::adopt(gtk_css_provider_new());
  gtk_css_provider_load_from_data(provider.get(), kOverlayCss, -1, nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(),
                                            GTK_STYLE_PROVIDER(provider.get()),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

constexpr const char* kIpcObjectScript =
    "Object.defineProperty(window, 'ipc', { value: Object.freeze({ postMessage: function (message) "
    "{ window.webkit.messageHandlers.ipc.postMessage(message); } }) });";

std::string decorationLayout(const WindowSpec& spec) {
  std::string layout;
  auto add = [&](bool on, const char* name) {
    if (!on) return;
    if (!layout.empty()) layout += ',';
    layout += name;
  };
  add(spec.closable, "close");
  add(spec.minimizable, "minimize");
  add(spec.maximizable && spec.resizable, "maximize");
  return layout + ":";
}

GtkWidget* windowButtons(const WindowSpec& spec) {
  GtkWidget* bar = gtk_header_bar_new();
  gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(bar), TRUE);
  gtk_header_bar_set_decoration_layout(GTK_HEADER_BAR(bar), decorationLayout(spec).c_str());
  return bar;
}

void applyGeometry(::GtkWindow* window, const WindowSpec& spec) {
  gtk_window_set_default_size(window, static_cast<int>(spec.width), static_cast<int>(spec.height));
  gtk_window_set_resizable(window, spec.resizable);
  GdkGeometry hints{};
  int mask = 0;
  if (spec.minWidth || spec.minHeight) {
    hints.min_width = static_cast<int>(spec.minWidth.value_or(0));
    hints.min_height = static_cast<int>(spec.minHeight.value_or(0));
    mask |= GDK_HINT_MIN_SIZE;
  }
  if (spec.maxWidth || spec.maxHeight) {
    hints.max_width = static_cast<int>(spec.maxWidth.value_or(G_MAXSHORT));
    hints.max_height = static_cast<int>(spec.maxHeight.value_or(G_MAXSHORT));
    mask |= GDK_HINT_MAX_SIZE;
  }
  if (mask != 0) {
    gtk_window_set_geometry_hints(window, nullptr, &hints, static_cast<GdkWindowHints>(mask));
  }
  if (spec.center) {
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  } else if (spec.x && spec.y) {
    gtk_window_move(window, static_cast<int>(*spec.x), static_cast<int>(*spec.y));
  }
}

void applyState(::GtkWindow* window, const WindowSpec& spec) {
  gtk_window_set_decorated(window, spec.decorations);
  gtk_window_set_deletable(window, spec.closable);
  gtk_window_set_keep_above(window, spec.alwaysOnTop);
  gtk_window_set_keep_below(window, spec.alwaysOnBottom);
  gtk_window_set_skip_taskbar_hint(window, spec.skipTaskbar);
  gtk_window_set_focus_on_map(window, spec.focus);
  if (spec.maximized) gtk_window_maximize(window);
  if (spec.fullscreen) gtk_window_fullscreen(window);
}

GdkWindowEdge edgeOf(ResizeDirection direction) {
  switch (direction) {
    case ResizeDirection::East:
      return GDK_WINDOW_EDGE_EAST;
    case ResizeDirection::North:
      return GDK_WINDOW_EDGE_NORTH;
    case ResizeDirection::NorthEast:
      return GDK_WINDOW_EDGE_NORTH_EAST;
    case ResizeDirection::NorthWest:
      return GDK_WINDOW_EDGE_NORTH_WEST;
    case ResizeDirection::South:
      return GDK_WINDOW_EDGE_SOUTH;
    case ResizeDirection::SouthEast:
      return GDK_WINDOW_EDGE_SOUTH_EAST;
    case ResizeDirection::SouthWest:
      return GDK_WINDOW_EDGE_SOUTH_WEST;
    case ResizeDirection::West:
      return GDK_WINDOW_EDGE_WEST;
  }
  return GDK_WINDOW_EDGE_SOUTH_EAST;
}

// A drag begun without the button held would follow the pointer until the next click, which the
// window manager then swallows: it only starts while the button is down.
std::expected<PointerState, std::string> heldPointer(const GObjectPtr<GtkWidget>& window) {
  if (!window) return std::unexpected("the window is closed");
  PointerState pointer = pointerState();
  if (!pointer.device || !pointer.primaryButtonHeld) {
    return std::unexpected(kPrimaryButtonNotHeld);
  }
  return pointer;
}

}  // namespace

void ShellWebView::loadUrl(const std::string& url) {
  requestedUrl_ = url;
  if (view_) webkit_web_view_load_uri(view_, url.c_str());
}

void ShellWebView::evaluateScript(const std::string& script) {
  if (!view_) return;
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

void ShellWebView::toggleInspector() {
  if (!view_) return;
  WebKitWebInspector* inspector = webkit_web_view_get_inspector(view_);
  // The inspector has a web view of its own exactly while it is open, docked or not.
  if (webkit_web_inspector_get_web_view(inspector)) {
    webkit_web_inspector_close(inspector);
  } else {
    webkit_web_inspector_show(inspector);
  }
}

PhysicalPosition ShellWebView::position() const {
  if (!view_) return {};
  GtkWidget* widget = GTK_WIDGET(view_);
  int x = 0, y = 0;
  gtk_widget_translate_coordinates(widget, gtk_widget_get_toplevel(widget), 0, 0, &x, &y);
  const int scale = gtk_widget_get_scale_factor(widget);
  return {x * scale, y * scale};
}

PhysicalSize ShellWebView::size() const {
  if (!view_) return {};
  GtkWidget* widget = GTK_WIDGET(view_);
  const int scale = gtk_widget_get_scale_factor(widget);
  return {static_cast<std::uint32_t>(gtk_widget_get_allocated_width(widget) * scale),
          static_cast<std::uint32_t>(gtk_widget_get_allocated_height(widget) * scale)};
}

void ShellWebView::setZoom(double factor) {
  if (view_) webkit_web_view_set_zoom_level(view_, factor);
}

// The engine's own default is opaque white.
void ShellWebView::setBackgroundColor(std::optional<Color> color) {
  if (!view_) return;
  const Color chosen = color.value_or(Color{255, 255, 255, 255});
  const GdkRGBA rgba{chosen.red / 255.0, chosen.green / 255.0, chosen.blue / 255.0,
                     chosen.alpha / 255.0};
  webkit_web_view_set_background_color(view_, &rgba);
}

void ShellWebView::setVisible(bool visible) {
  if (view_) gtk_widget_set_visible(GTK_WIDGET(view_), visible);
}

void ShellWebView::focus() {
  if (view_) gtk_widget_grab_focus(GTK_WIDGET(view_));
}

// GTK's print dialog, shown without a modal run: a nested loop would hold the application's
// jobs until the dialog closes. A second request brings the open dialog forward.
void ShellWebView::print() {
  if (!view_) return;
  if (printDialog_) {
    gtk_window_present(GTK_WINDOW(printDialog_.get()));
    return;
  }
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view_));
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

void ShellWebView::printWith(GtkWidget* dialog) {
  auto* chooser = GTK_PRINT_UNIX_DIALOG(dialog);
  printing_ = GObjectPtr<WebKitPrintOperation>::adopt(webkit_print_operation_new(view_));
  auto settings = GObjectPtr<GtkPrintSettings>::adopt(gtk_print_unix_dialog_get_settings(chooser));
  webkit_print_operation_set_print_settings(printing_.get(), settings.get());
  webkit_print_operation_set_page_setup(printing_.get(),
                                        gtk_print_unix_dialog_get_page_setup(chooser));
  webkit_print_operation_print(printing_.get());
}

void ShellWebView::forget() {
  printSignals_.disconnectAll();
  if (printDialog_) gtk_widget_destroy(std::exchange(printDialog_, {}).get());
  printing_.reset();
  view_ = nullptr;
}

std::string ShellWebView::url() const {
  const char* uri = view_ ? webkit_web_view_get_uri(view_) : nullptr;
  return uri ? uri : requestedUrl_;
}

ShellWindow::ShellWindow(EventLoop& loop, WebKitWebContext* context, SchemeRouter& schemes,
                         const WindowSpec& spec, const WebViewSetup& setup,
                         WindowCallbacks callbacks)
    : loop_(loop),
      schemes_(schemes),
      label_(spec.label),
      titleBarStyle_(spec.titleBarStyle),
      titleHidden_(spec.hiddenTitle),
      maximizable_(spec.maximizable),
      minimizable_(spec.minimizable),
      callbacks_(std::move(callbacks)),
      onMessage_(setup.onMessage),
      allowNavigation_(setup.allowNavigation),
      onPageLoad_(setup.onPageLoad),
      onDocumentCommitted_(setup.onDocumentCommitted),
      allowMediaCapture_(setup.allowMediaCapture),
      viewSignals_(loop),
      windowSignals_(loop),
      themeSignals_(loop) {
  WebKitWebView* view = createWebView(context, setup);
  webView_ = std::make_unique<ShellWebView>(loop, spec.label, view);
  connectWebView();

  // GTK owns its toplevel windows; the extra reference keeps this one valid until we let go.
  window_ = GObjectPtr<GtkWidget>::retain(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  auto* window = GTK_WINDOW(window_.get());
  gtk_container_add(GTK_CONTAINER(window), buildContent(spec, GTK_WIDGET(view)));
  // After the title bar: a header bar set as title bar would replace the title.
  gtk_window_set_title(window, spec.title.c_str());
  applyGeometry(window, spec);
  applyState(window, spec);
  connectWindowEvents();

  // Loading before the window is shown starts the web process early.
  webView_->loadUrl(setup.startUrl);
  if (spec.visible) {
    gtk_widget_show_all(window_.get());
    if (spec.focus) gtk_window_present(window);
  } else {
    gtk_widget_show_all(gtk_bin_get_child(GTK_BIN(window)));
  }
}

void ShellWindow::connectWindowEvents() {
  size_ = physicalInnerSize();
  theme_ = currentTheme();
  GtkWidget* window = window_.get();
  using EventSignal = gboolean(GtkWidget*, GdkEvent*);
  // The application decides whether the window goes.
  windowSignals_.connect<EventSignal>(
      window, "delete-event",
      [this](GtkWidget*, GdkEvent*) -> gboolean {
        requestClose();
        return TRUE;
      },
      TRUE);
  windowSignals_.connect<void(GtkWidget*)>(window, "destroy", [this](GtkWidget*) { onDestroy(); });
  windowSignals_.connect<EventSignal>(window, "configure-event",
                                      [this](GtkWidget*, GdkEvent*) -> gboolean {
                                        onConfigure();
                                        return FALSE;
                                      });
  auto focus = [this](GtkWidget*, GdkEvent* event) -> gboolean {
    report(callbacks_.focusChanged, event->focus_change.in != 0);
    return FALSE;
  };
  windowSignals_.connect<EventSignal>(window, "focus-in-event", focus);
  windowSignals_.connect<EventSignal>(window, "focus-out-event", focus);
  windowSignals_.connect<void(GObject*, GParamSpec*)>(
      window, "notify::scale-factor", [this](GObject*, GParamSpec*) {
        if (!window_) return;
        const double scale = gtk_widget_get_scale_factor(window_.get());
        report(callbacks_.scaleFactorChanged, scale, physicalInnerSize());
        reportSize();
      });
  // Desktop theme switches arrive as a new theme name; the application's own choice as the
  // dark preference.
  GtkSettings* settings = gtk_settings_get_default();
  for (const char* property :
       {"notify::gtk-theme-name", "notify::gtk-application-prefer-dark-theme"}) {
    themeSignals_.connect<void(GObject*, GParamSpec*)>(
        settings, property, [this](GObject*, GParamSpec*) { onSystemTheme(); });
  }
}

template <class... Args>
void ShellWindow::report(const std::function<void(Args...)>& callback,
                         std::type_identity_t<Args>... args) {
  if (callback) loop_.post([callback, args...] { callback(args...); });
}

double ShellWindow::scaleFactor() const {
  return window_ ? gtk_widget_get_scale_factor(window_.get()) : 1;
}

PhysicalSize ShellWindow::physicalInnerSize() const {
  const LogicalSize logical = innerSize();
  const double scale = scaleFactor();
  return {static_cast<std::uint32_t>(logical.width * scale),
          static_cast<std::uint32_t>(logical.height * scale)};
}

void ShellWindow::reportSize() {
  const PhysicalSize size = physicalInnerSize();
  if (size == std::exchange(size_, size)) return;
  report(callbacks_.resized, size);
}

// Configure events come for moves and resizes alike; each is reported only when it happened.
void ShellWindow::onConfigure() {
  if (!window_) return;
  reportSize();
  int x = 0, y = 0;
  gtk_window_get_position(GTK_WINDOW(window_.get()), &x, &y);
  const int scale = gtk_widget_get_scale_factor(window_.get());
  const PhysicalPosition position{x * scale, y * scale};
  // The first position is where the window manager placed the window, not a move.
  const auto previous = std::exchange(position_, position);
  if (previous && *previous != position) report(callbacks_.moved, position);
}

void ShellWindow::onSystemTheme() {
  const Theme theme = currentTheme();
  if (theme == std::exchange(theme_, theme)) return;
  report(callbacks_.themeChanged, theme);
}

WebKitWebView* ShellWindow::createWebView(WebKitWebContext* context, const WebViewSetup& setup) {
  auto content = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  auto addScript = [&content](const char* source) {
    WebKitUserScript* script =
        webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content.get(), script);
    webkit_user_script_unref(script);
  };
  // The page posts to the message handler through a frozen window.ipc with one method.
  if (onMessage_) addScript(kIpcObjectScript);
  for (const std::string& source : setup.documentStartScripts) addScript(source.c_str());
  FileInputChooser::prepare(content.get());
  if (onMessage_) {
    webkit_user_content_manager_register_script_message_handler(content.get(), "ipc");
  }
  view_ = GObjectPtr<WebKitWebView>::retain(
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                   "user-content-manager", content.get(), nullptr)));
  fileInputs_ = std::make_unique<FileInputChooser>(loop_, view_.get());
  webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(view_.get()),
                                              setup.devtools);
  schemes_.add(view_.get(), setup.schemeHandlers);
  return view_.get();
}

void ShellWindow::connectWebView() {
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

bool ShellWindow::decideNavigation(WebKitPolicyDecision* decision, int type) {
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

void ShellWindow::loadChanged(int event) {
  const char* uri = view_ ? webkit_web_view_get_uri(view_.get()) : nullptr;
  const std::string url = uri ? uri : "";
  // From here on the page's scripts are the new document's: it is the origin of their calls.
  if (event == WEBKIT_LOAD_COMMITTED) {
    webView_->committed(url);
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
void ShellWindow::permissionRequested(WebKitPermissionRequest* request) {
  const bool allowed =
      allowMediaCapture_ && loop_.upcall([allow = allowMediaCapture_,
                                          url = webView_->documentUrl()] { return allow(url); },
                                         false);
  if (allowed) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
}

void ShellWindow::scriptMessage(void* result) {
  JSCValue* value =
      webkit_javascript_result_get_js_value(static_cast<WebKitJavascriptResult*>(result));
  if (!jsc_value_is_string(value)) return;  // the bridge only posts text
  GOwned<char, g_free> text(jsc_value_to_string(value));
  auto onMessage = onMessage_;
  onMessage(std::string(text.get()));
}

void ShellWindow::forgetWebView() {
  if (!view_) return;
  viewSignals_.disconnectAll();
  fileInputs_.reset();
  schemes_.remove(view_.get());
  webView_->forget();
  view_.reset();
}

GtkWidget* ShellWindow::buildContent(const WindowSpec& spec, GtkWidget* view) {
  auto* window = GTK_WINDOW(window_.get());
  menuSlot_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  if (spec.decorations && spec.titleBarStyle == TitleBarStyle::Overlay) {
    installOverlayCssOnce();
    // A hidden, empty title bar keeps client-side decorations without drawing a bar.
    GtkWidget* hiddenBar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_no_show_all(hiddenBar, TRUE);
    gtk_window_set_titlebar(window, hiddenBar);
    GtkWidget* overlay = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(overlay), view);
    GtkWidget* buttons = windowButtons(spec);
    gtk_style_context_add_class(gtk_widget_get_style_context(buttons), "overlay-titlebar");
    // The buttons and the menu bar float over the page's top-left corner; the rest of the top
    // row stays the page's.
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_box_pack_start(GTK_BOX(row), buttons, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row), menuSlot_, FALSE, FALSE, 0);
    gtk_widget_set_halign(row, GTK_ALIGN_START);
    gtk_widget_set_valign(row, GTK_ALIGN_START);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), row);
    return overlay;
  }
  if (spec.decorations && (spec.titleBarStyle == TitleBarStyle::Transparent || spec.hiddenTitle)) {
    GtkWidget* bar = windowButtons(spec);
    if (spec.hiddenTitle) gtk_header_bar_set_custom_title(GTK_HEADER_BAR(bar), gtk_label_new(""));
    gtk_window_set_titlebar(window, bar);
  }
  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(column), menuSlot_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(column), view, TRUE, TRUE, 0);
  return column;
}

void ShellWindow::showMenu(std::shared_ptr<MenuNode> menu, const MenuContext& context) {
  if (!window_) return;
  if (!menuBar_) menuBar_ = std::make_unique<GtkMenuBarView>(context, menuTarget(), menuSlot_);
  menuBar_->show(std::move(menu));
}

MenuWindow ShellWindow::menuTarget() const {
  if (!window_) return {};
  return {GTK_WINDOW(window_.get()), view_.get()};
}

ShellWindow::~ShellWindow() {
  if (onGone_) onGone_();
  forgetWebView();
  themeSignals_.disconnectAll();
  // Destroyed by us: the application hears nothing more from it.
  windowSignals_.disconnectAll();
  menuBar_.reset();  // gives the accelerators back while the window is whole
  if (window_) gtk_widget_destroy(window_.get());
}

std::string ShellWindow::title() const {
  const char* title = window_ ? gtk_window_get_title(GTK_WINDOW(window_.get())) : nullptr;
  return title ? title : "";
}

LogicalSize ShellWindow::innerSize() const {
  if (!window_) return {};
  int width = 0, height = 0;
  gtk_window_get_size(GTK_WINDOW(window_.get()), &width, &height);
  return {static_cast<double>(width), static_cast<double>(height)};
}

bool ShellWindow::isVisible() const {
  return window_ && gtk_widget_get_visible(window_.get());
}
bool ShellWindow::isFocused() const {
  return window_ && gtk_window_is_active(GTK_WINDOW(window_.get()));
}
bool ShellWindow::isResizable() const {
  return window_ && gtk_window_get_resizable(GTK_WINDOW(window_.get()));
}
bool ShellWindow::isDecorated() const {
  return window_ && gtk_window_get_decorated(GTK_WINDOW(window_.get()));
}

// Like the menu's Hide: iconified windows stay in the task bar, where the user finds them again.
// Showing brings back only what hiding took away: a window the user had minimised stays so, and
// one that was out of sight already (never shown, or hidden by the page) stays out of sight.
void ShellWindow::setHidden(bool hidden) {
  if (!window_) return;
  auto* window = GTK_WINDOW(window_.get());
  if (hidden) {
    if (!gtk_widget_get_visible(window_.get()) || isIconified()) return;
    hiddenByApplication_ = true;
    gtk_window_iconify(window);
  } else if (std::exchange(hiddenByApplication_, false)) {
    gtk_window_deiconify(window);
  }
}

bool ShellWindow::isIconified() const {
  return hasState(GDK_WINDOW_STATE_ICONIFIED);
}

bool ShellWindow::hasState(int flag) const {
  GdkWindow* native = window_ ? gtk_widget_get_window(window_.get()) : nullptr;
  return native && (gdk_window_get_state(native) & flag) != 0;
}

ShellWindow::Rect ShellWindow::frame() const {
  GdkWindow* native = window_ ? gtk_widget_get_window(window_.get()) : nullptr;
  if (!native) {
    const LogicalSize size = innerSize();
    return {0, 0, static_cast<int>(size.width), static_cast<int>(size.height)};
  }
  GdkRectangle extents{};
  gdk_window_get_frame_extents(native, &extents);
  return {extents.x, extents.y, extents.width, extents.height};
}

PhysicalSize ShellWindow::physicalOuterSize() const {
  const Rect outer = frame();
  const double scale = scaleFactor();
  return {static_cast<std::uint32_t>(outer.width * scale),
          static_cast<std::uint32_t>(outer.height * scale)};
}

PhysicalPosition ShellWindow::outerPosition() const {
  const Rect outer = frame();
  const double scale = scaleFactor();
  return {static_cast<std::int32_t>(outer.x * scale), static_cast<std::int32_t>(outer.y * scale)};
}

PhysicalPosition ShellWindow::innerPosition() const {
  GdkWindow* native = window_ ? gtk_widget_get_window(window_.get()) : nullptr;
  int x = 0, y = 0;
  if (native) gdk_window_get_origin(native, &x, &y);
  const double scale = scaleFactor();
  return {static_cast<std::int32_t>(x * scale), static_cast<std::int32_t>(y * scale)};
}

// GTK places the frame's top-left corner, in logical pixels.
void ShellWindow::setOuterPosition(PhysicalPosition position) {
  if (!window_) return;
  const double scale = scaleFactor();
  gtk_window_move(GTK_WINDOW(window_.get()), static_cast<int>(position.x / scale),
                  static_cast<int>(position.y / scale));
}

bool ShellWindow::isClosable() const {
  return window_ && gtk_window_get_deletable(GTK_WINDOW(window_.get()));
}
bool ShellWindow::isEnabled() const {
  return window_ && gtk_widget_get_sensitive(window_.get());
}
bool ShellWindow::isFullscreen() const {
  return hasState(GDK_WINDOW_STATE_FULLSCREEN);
}
bool ShellWindow::isMaximized() const {
  return window_ && gtk_window_is_maximized(GTK_WINDOW(window_.get()));
}
bool ShellWindow::isMinimized() const {
  return isIconified();
}

Theme ShellWindow::theme() const {
  return currentTheme();
}

void ShellWindow::setMaximized(bool maximized) {
  if (!window_) return;
  auto* window = GTK_WINDOW(window_.get());
  if (maximized) {
    gtk_window_maximize(window);
  } else {
    gtk_window_unmaximize(window);
  }
}

// The page's own minimize is not the application's hide: showing the application again leaves
// it minimized.
void ShellWindow::setMinimized(bool minimized) {
  if (!window_) return;
  auto* window = GTK_WINDOW(window_.get());
  hiddenByApplication_ = false;
  if (minimized) {
    gtk_window_iconify(window);
  } else {
    gtk_window_deiconify(window);
  }
}

std::expected<void, std::string> ShellWindow::startDragging() {
  auto pointer = heldPointer(window_);
  if (!pointer) return std::unexpected(pointer.error());
  gtk_window_begin_move_drag(GTK_WINDOW(window_.get()), 1, pointer->x, pointer->y,
                             GDK_CURRENT_TIME);
  return {};
}

std::expected<void, std::string> ShellWindow::startResizeDragging(ResizeDirection direction) {
  auto pointer = heldPointer(window_);
  if (!pointer) return std::unexpected(pointer.error());
  gtk_window_begin_resize_drag(GTK_WINDOW(window_.get()), edgeOf(direction), 1, pointer->x,
                               pointer->y, GDK_CURRENT_TIME);
  return {};
}

// GTK 3 themes every window at once; each window's call asks for the same.
void ShellWindow::setTheme(std::optional<Theme> theme) {
  applyTheme(theme);
}

void ShellWindow::requestClose() {
  if (window_ && callbacks_.closeRequested) loop_.post(callbacks_.closeRequested);
}

void ShellWindow::destroy() {
  if (window_) gtk_widget_destroy(window_.get());  // onDestroy follows at once
}

void ShellWindow::onDestroy() {
  if (menuBar_) menuBar_->forgetWindow();
  window_.reset();
  menuSlot_ = nullptr;
  themeSignals_.disconnectAll();
  forgetWebView();
  if (callbacks_.destroyed) loop_.post(callbacks_.destroyed);
}

}  // namespace zora::platform::gtk
