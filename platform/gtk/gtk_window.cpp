#include "platform/gtk/gtk_window.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>
#include <utility>

#include "platform/gtk/gtk_menu.h"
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
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, kOverlayCss, -1, nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);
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
      callbacks_(std::move(callbacks)),
      onMessage_(setup.onMessage),
      allowNavigation_(setup.allowNavigation),
      onPageLoad_(setup.onPageLoad),
      allowMediaCapture_(setup.allowMediaCapture) {
  WebKitWebView* view = createWebView(context, setup);
  webView_ = std::make_unique<ShellWebView>(spec.label, view);

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  auto* window = GTK_WINDOW(window_);
  gtk_container_add(GTK_CONTAINER(window_), buildContent(spec, GTK_WIDGET(view)));
  // After the title bar: a header bar set as title bar would replace the title.
  gtk_window_set_title(window, spec.title.c_str());
  applyGeometry(window, spec);
  applyState(window, spec);

  g_signal_connect(window_, "delete-event", G_CALLBACK(&ShellWindow::onDeleteEvent), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(&ShellWindow::onDestroy), this);
  connectWindowEvents();

  // Loading before the window is shown starts the web process early.
  webView_->loadUrl(setup.startUrl);
  if (spec.visible) {
    gtk_widget_show_all(window_);
    if (spec.focus) gtk_window_present(window);
  } else {
    gtk_widget_show_all(gtk_bin_get_child(GTK_BIN(window_)));
  }
}

void ShellWindow::connectWindowEvents() {
  size_ = physicalInnerSize();
  theme_ = currentTheme();
  g_signal_connect(window_, "configure-event", G_CALLBACK(&ShellWindow::onConfigure), this);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(&ShellWindow::onFocusChange), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(&ShellWindow::onFocusChange), this);
  g_signal_connect(window_, "notify::scale-factor", G_CALLBACK(&ShellWindow::onScaleFactor), this);
  // Desktop theme switches arrive as a new theme name; the application's own choice as the
  // dark preference.
  GtkSettings* settings = gtk_settings_get_default();
  g_signal_connect(settings, "notify::gtk-theme-name", G_CALLBACK(&ShellWindow::onSystemTheme),
                   this);
  g_signal_connect(settings, "notify::gtk-application-prefer-dark-theme",
                   G_CALLBACK(&ShellWindow::onSystemTheme), this);
}

template <class... Args>
void ShellWindow::report(const std::function<void(Args...)>& callback,
                         std::type_identity_t<Args>... args) {
  if (callback) loop_.post([callback, args...] { callback(args...); });
}

PhysicalSize ShellWindow::physicalInnerSize() const {
  const LogicalSize logical = innerSize();
  const int scale = window_ ? gtk_widget_get_scale_factor(window_) : 1;
  return {static_cast<std::uint32_t>(logical.width * scale),
          static_cast<std::uint32_t>(logical.height * scale)};
}

void ShellWindow::reportSize() {
  const PhysicalSize size = physicalInnerSize();
  if (size == std::exchange(size_, size)) return;
  report(callbacks_.resized, size);
}

// Configure events come for moves and resizes alike; each is reported only when it happened.
gboolean ShellWindow::onConfigure(GtkWidget*, void*, ShellWindow* self) {
  if (!self->window_) return FALSE;
  self->reportSize();
  int x = 0, y = 0;
  gtk_window_get_position(GTK_WINDOW(self->window_), &x, &y);
  const int scale = gtk_widget_get_scale_factor(self->window_);
  const PhysicalPosition position{x * scale, y * scale};
  // The first position is where the window manager placed the window, not a move.
  const auto previous = std::exchange(self->position_, position);
  if (previous && *previous != position) self->report(self->callbacks_.moved, position);
  return FALSE;
}

gboolean ShellWindow::onFocusChange(GtkWidget*, void* event, ShellWindow* self) {
  const bool focused = static_cast<GdkEventFocus*>(event)->in;
  self->report(self->callbacks_.focusChanged, focused);
  return FALSE;
}

void ShellWindow::onScaleFactor(GtkWidget*, void*, ShellWindow* self) {
  if (!self->window_) return;
  const double scale = gtk_widget_get_scale_factor(self->window_);
  self->report(self->callbacks_.scaleFactorChanged, scale, self->physicalInnerSize());
  self->reportSize();
}

void ShellWindow::onSystemTheme(void*, void*, ShellWindow* self) {
  const Theme theme = currentTheme();
  if (theme == std::exchange(self->theme_, theme)) return;
  self->report(self->callbacks_.themeChanged, theme);
}

WebKitWebView* ShellWindow::createWebView(WebKitWebContext* context, const WebViewSetup& setup) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  auto addScript = [content](const char* source) {
    WebKitUserScript* script =
        webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  };
  // The page posts to the message handler through a frozen window.ipc with one method.
  if (onMessage_) addScript(kIpcObjectScript);
  for (const std::string& source : setup.documentStartScripts) addScript(source.c_str());
  FileInputChooser::prepare(content);
  if (onMessage_) {
    webkit_user_content_manager_register_script_message_handler(content, "ipc");
    g_signal_connect(content, "script-message-received::ipc",
                     G_CALLBACK(&ShellWindow::onScriptMessage), this);
  }
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                       "user-content-manager", content, nullptr));
  g_object_unref(content);
  fileInputs_ = std::make_unique<FileInputChooser>(view_);
  webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(view_), setup.devtools);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(&ShellWindow::onDecidePolicy), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(&ShellWindow::onLoadChanged), this);
  g_signal_connect(view_, "permission-request", G_CALLBACK(&ShellWindow::onPermissionRequest),
                   this);
  // No second web view: window.open() and new-window links open nothing.
  g_signal_connect(view_, "create",
                   G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction*, gpointer) -> GtkWidget* {
                     return nullptr;
                   }),
                   nullptr);
  // No dialog panels: alert shows nothing, confirm answers false, prompt answers null.
  g_signal_connect(
      view_, "script-dialog",
      G_CALLBACK(+[](WebKitWebView*, WebKitScriptDialog* dialog, gpointer) -> gboolean {
        if (webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_CONFIRM) {
          webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
        }
        return TRUE;
      }),
      nullptr);
  schemes_.add(view_, setup.schemeHandlers);
  return view_;
}

gboolean ShellWindow::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, int type,
                                     ShellWindow* self) {
  switch (static_cast<WebKitPolicyDecisionType>(type)) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      // Navigations of named frames are the page's own business.
      if (webkit_navigation_action_get_frame_name(action) || !self->allowNavigation_) return FALSE;
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      if (self->allowNavigation_(uri ? uri : "")) return FALSE;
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

void ShellWindow::onLoadChanged(WebKitWebView* view, int event, ShellWindow* self) {
  if (!self->onPageLoad_) return;
  const char* uri = webkit_web_view_get_uri(view);
  if (event == WEBKIT_LOAD_STARTED) self->onPageLoad_(uri ? uri : "", false);
  if (event == WEBKIT_LOAD_FINISHED) self->onPageLoad_(uri ? uri : "", true);
}

gboolean ShellWindow::onPermissionRequest(WebKitWebView* view, WebKitPermissionRequest* request,
                                          ShellWindow* self) {
  if (!WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) return FALSE;  // the engine declines
  const char* uri = webkit_web_view_get_uri(view);
  if (self->allowMediaCapture_ && self->allowMediaCapture_(uri ? uri : "")) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
  return TRUE;
}

void ShellWindow::onScriptMessage(void*, void* result, ShellWindow* self) {
  JSCValue* value =
      webkit_javascript_result_get_js_value(static_cast<WebKitJavascriptResult*>(result));
  if (!jsc_value_is_string(value)) return;  // the bridge only posts text
  char* text = jsc_value_to_string(value);
  std::string message(text);
  g_free(text);
  self->onMessage_(message);
}

void ShellWindow::forgetWebView() {
  if (!view_) return;
  g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(view_), this);
  fileInputs_.reset();
  schemes_.remove(std::exchange(view_, nullptr));
  webView_->forget();
}

GtkWidget* ShellWindow::buildContent(const WindowSpec& spec, GtkWidget* view) {
  auto* window = GTK_WINDOW(window_);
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

void ShellWindow::setMenuBar(const MenuBar& menuBar, const MenuActions& actions) {
  if (!window_) return;
  gtk_container_foreach(
      GTK_CONTAINER(menuSlot_), [](GtkWidget* child, gpointer) { gtk_widget_destroy(child); },
      nullptr);
  if (accelerators_) gtk_window_remove_accel_group(GTK_WINDOW(window_), accelerators_);
  accelerators_ = gtk_accel_group_new();
  gtk_window_add_accel_group(GTK_WINDOW(window_), accelerators_);
  g_object_unref(accelerators_);  // the window holds it
  GtkWidget* bar = buildGtkMenuBar(menuBar, {GTK_WINDOW(window_), view_, actions}, accelerators_);
  gtk_style_context_add_class(gtk_widget_get_style_context(bar), "overlay-menubar");
  gtk_box_pack_start(GTK_BOX(menuSlot_), bar, FALSE, FALSE, 0);
  gtk_widget_show_all(menuSlot_);
}

ShellWindow::~ShellWindow() {
  if (onGone_) onGone_();
  forgetWebView();
  g_signal_handlers_disconnect_by_data(gtk_settings_get_default(), this);
  if (!window_) return;
  g_signal_handlers_disconnect_by_data(window_, this);
  gtk_widget_destroy(std::exchange(window_, nullptr));
}

std::string ShellWindow::title() const {
  const char* title = window_ ? gtk_window_get_title(GTK_WINDOW(window_)) : nullptr;
  return title ? title : "";
}

LogicalSize ShellWindow::innerSize() const {
  if (!window_) return {};
  int width = 0, height = 0;
  gtk_window_get_size(GTK_WINDOW(window_), &width, &height);
  return {static_cast<double>(width), static_cast<double>(height)};
}

bool ShellWindow::isVisible() const {
  return window_ && gtk_widget_get_visible(window_);
}
bool ShellWindow::isFocused() const {
  return window_ && gtk_window_is_active(GTK_WINDOW(window_));
}
bool ShellWindow::isResizable() const {
  return window_ && gtk_window_get_resizable(GTK_WINDOW(window_));
}
bool ShellWindow::isDecorated() const {
  return window_ && gtk_window_get_decorated(GTK_WINDOW(window_));
}

// Like the menu's Hide: iconified windows stay in the task bar, where the user finds them again.
// Showing brings back only what hiding took away; a window the user had minimised stays so.
void ShellWindow::setHidden(bool hidden) {
  if (!window_) return;
  if (hidden) {
    hiddenByApplication_ = hiddenByApplication_ || !isIconified();
    gtk_window_iconify(GTK_WINDOW(window_));
  } else if (std::exchange(hiddenByApplication_, false)) {
    gtk_window_deiconify(GTK_WINDOW(window_));
  }
}

bool ShellWindow::isIconified() const {
  GdkWindow* native = window_ ? gtk_widget_get_window(window_) : nullptr;
  return native && (gdk_window_get_state(native) & GDK_WINDOW_STATE_ICONIFIED) != 0;
}

// GTK 3 themes every window at once; each window's call asks for the same.
void ShellWindow::setTheme(std::optional<Theme> theme) {
  applyTheme(theme);
}

void ShellWindow::requestClose() {
  if (window_ && callbacks_.closeRequested) loop_.post(callbacks_.closeRequested);
}

void ShellWindow::destroy() {
  if (window_) gtk_widget_destroy(window_);  // onDestroy follows at once
}

int ShellWindow::onDeleteEvent(GtkWidget*, void*, ShellWindow* self) {
  self->requestClose();
  return TRUE;  // the application decides whether the window goes
}

void ShellWindow::onDestroy(GtkWidget*, ShellWindow* self) {
  self->window_ = nullptr;
  g_signal_handlers_disconnect_by_data(gtk_settings_get_default(), self);
  self->forgetWebView();
  if (self->callbacks_.destroyed) self->loop_.post(self->callbacks_.destroyed);
}

}  // namespace zora::platform::gtk
