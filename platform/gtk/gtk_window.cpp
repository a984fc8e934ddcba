#include "platform/gtk/gtk_window.h"

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cmath>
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
  if (spec.center) {
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  } else if (spec.x && spec.y) {
    gtk_window_move(window, static_cast<int>(*spec.x), static_cast<int>(*spec.y));
  }
}

// The description's limits are logical; the window keeps them in pixels.
SizeConstraints constraintsOf(const WindowSpec& spec, double scale) {
  auto pixels = [scale](std::optional<double> logical) -> std::optional<std::uint32_t> {
    if (!logical) return std::nullopt;
    return static_cast<std::uint32_t>(std::lround(std::max(0.0, *logical) * scale));
  };
  return {.minWidth = pixels(spec.minWidth),
          .minHeight = pixels(spec.minHeight),
          .maxWidth = pixels(spec.maxWidth),
          .maxHeight = pixels(spec.maxHeight)};
}

void applyState(::GtkWindow* window, const WindowSpec& spec) {
  gtk_window_set_decorated(window, spec.decorations);
  gtk_window_set_deletable(window, spec.closable);
  gtk_window_set_keep_above(window, spec.alwaysOnTop);
  gtk_window_set_keep_below(window, spec.alwaysOnBottom);
  gtk_window_set_skip_taskbar_hint(window, spec.skipTaskbar);
  if (spec.visibleOnAllWorkspaces) gtk_window_stick(window);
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

ShellWindow::ShellWindow(EventLoop& loop, WebViewContextSource contexts, const WindowSpec& spec,
                         const WebViewSetup& setup, WindowCallbacks callbacks)
    : loop_(loop),
      contexts_(std::move(contexts)),
      label_(spec.label),
      titleBarStyle_(spec.titleBarStyle),
      titleHidden_(spec.hiddenTitle),
      maximizable_(spec.maximizable),
      minimizable_(spec.minimizable),
      callbacks_(std::move(callbacks)),
      windowSignals_(loop),
      themeSignals_(loop) {
  webView_ = std::make_unique<ShellWebView>(loop, contexts_, spec.label, setup, spec.userAgent);
  if (spec.dragDropEnabled) webView_->acceptFileDrops(fileDragReport());
  // Set before the first paint: the page's area shows it until the page draws.
  if (spec.backgroundColor) webView_->setBackgroundColor(spec.backgroundColor);

  // GTK owns its toplevel windows; the extra reference keeps this one valid until we let go.
  window_ = GObjectPtr<GtkWidget>::retain(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  auto* window = GTK_WINDOW(window_.get());
  gtk_container_add(GTK_CONTAINER(window), buildContent(spec, webView_->widget()));
  // After the title bar: a header bar set as title bar would replace the title.
  gtk_window_set_title(window, spec.title.c_str());
  applyGeometry(window, spec);
  constraints_ = constraintsOf(spec, gtk_widget_get_scale_factor(window_.get()));
  applySizeConstraints();
  applyState(window, spec);
  // The window shows it too where the web view has drawn nothing yet.
  if (spec.backgroundColor) setBackgroundColor(spec.backgroundColor);
  connectWindowEvents();

  if (spec.visible) {
    gtk_widget_show_all(window_.get());
    if (spec.focus) gtk_window_present(window);
  } else {
    gtk_widget_show_all(gtk_bin_get_child(GTK_BIN(window)));
  }
}

std::expected<WebView*, std::string> ShellWindow::addWebView(const WebViewSpec& spec,
                                                             const WebViewSetup& setup) {
  if (!window_) return std::unexpected("the window is closed");
  auto view = std::make_unique<ShellWebView>(loop_, contexts_, spec.label, setup, spec.userAgent);
  if (spec.transparent) view->setBackgroundColor(Color{0, 0, 0, 0});
  if (spec.dragDropEnabled) view->acceptFileDrops(fileDragReport());
  view->resize(static_cast<int>(std::lround(spec.width)),
               static_cast<int>(std::lround(spec.height)));
  view->place(static_cast<int>(std::lround(spec.x)), static_cast<int>(std::lround(spec.y)));
  gtk_overlay_add_overlay(GTK_OVERLAY(views_), view->widget());
  // The floating window buttons and menu stay above every web view.
  if (titleRow_) gtk_overlay_reorder_overlay(GTK_OVERLAY(views_), titleRow_, -1);
  gtk_widget_show(view->widget());
  if (spec.focus) view->focus();
  furtherViews_.push_back(std::move(view));
  return furtherViews_.back().get();
}

void ShellWindow::closeWebView(const std::string& label) {
  auto found = std::ranges::find(furtherViews_, label, &ShellWebView::label);
  if (found == furtherViews_.end()) return;
  std::unique_ptr<ShellWebView> closing = std::move(*found);
  furtherViews_.erase(found);
  auto widget = GObjectPtr<GtkWidget>::retain(closing->widget());
  closing.reset();  // no handler runs while the widget goes
  if (widget) gtk_widget_destroy(widget.get());
}

// The web view holds its widget, which outlives its removal from the overlay.
std::unique_ptr<WebView> ShellWindow::releaseWebView(const std::string& label) {
  auto found = std::ranges::find(furtherViews_, label, &ShellWebView::label);
  if (found == furtherViews_.end()) return nullptr;
  std::unique_ptr<ShellWebView> view = std::move(*found);
  furtherViews_.erase(found);
  if (views_ && view->widget()) gtk_container_remove(GTK_CONTAINER(views_), view->widget());
  return view;
}

std::unique_ptr<WebView> ShellWindow::adoptWebView(std::unique_ptr<WebView> view) {
  if (!window_) return view;
  std::unique_ptr<ShellWebView> adopted(static_cast<ShellWebView*>(view.release()));
  // Its drags are this window's now.
  if (adopted->acceptsFileDrops()) adopted->acceptFileDrops(fileDragReport());
  gtk_overlay_add_overlay(GTK_OVERLAY(views_), adopted->widget());
  if (titleRow_) gtk_overlay_reorder_overlay(GTK_OVERLAY(views_), titleRow_, -1);
  gtk_widget_show(adopted->widget());
  furtherViews_.push_back(std::move(adopted));
  return nullptr;
}

std::vector<WebView*> ShellWindow::webViews() {
  std::vector<WebView*> views{webView_.get()};
  for (const auto& view : furtherViews_) views.push_back(view.get());
  return views;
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

std::function<void(const FileDrag&)> ShellWindow::fileDragReport() {
  return [this](const FileDrag& drag) { report(callbacks_.fileDrag, drag); };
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

// The web views lie in one overlay: the window's own is its base child and fills it unless the
// page places it; further ones float over it where the page puts them.
GtkWidget* ShellWindow::buildContent(const WindowSpec& spec, GtkWidget* view) {
  auto* window = GTK_WINDOW(window_.get());
  menuSlot_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  views_ = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(views_), view);
  if (spec.decorations && spec.titleBarStyle == TitleBarStyle::Overlay) {
    installOverlayCssOnce();
    // A hidden, empty title bar keeps client-side decorations without drawing a bar.
    GtkWidget* hiddenBar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_no_show_all(hiddenBar, TRUE);
    gtk_window_set_titlebar(window, hiddenBar);
    GtkWidget* buttons = windowButtons(spec);
    gtk_style_context_add_class(gtk_widget_get_style_context(buttons), "overlay-titlebar");
    // The buttons and the menu bar float over the page's top-left corner; the rest of the top
    // row stays the page's.
    titleRow_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_box_pack_start(GTK_BOX(titleRow_), buttons, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(titleRow_), menuSlot_, FALSE, FALSE, 0);
    gtk_widget_set_halign(titleRow_, GTK_ALIGN_START);
    gtk_widget_set_valign(titleRow_, GTK_ALIGN_START);
    gtk_overlay_add_overlay(GTK_OVERLAY(views_), titleRow_);
    return views_;
  }
  if (spec.decorations && (spec.titleBarStyle == TitleBarStyle::Transparent || spec.hiddenTitle)) {
    GtkWidget* bar = windowButtons(spec);
    if (spec.hiddenTitle) gtk_header_bar_set_custom_title(GTK_HEADER_BAR(bar), gtk_label_new(""));
    gtk_window_set_titlebar(window, bar);
  }
  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(column), menuSlot_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(column), views_, TRUE, TRUE, 0);
  return column;
}

void ShellWindow::showMenu(std::shared_ptr<MenuNode> menu, const MenuContext& context) {
  if (!window_) return;
  if (!menuBar_) menuBar_ = std::make_unique<GtkMenuBarView>(context, menuTarget(), menuSlot_);
  menuBar_->show(std::move(menu));
}

MenuWindow ShellWindow::menuTarget() const {
  if (!window_) return {};
  return {GTK_WINDOW(window_.get()), webView_->view()};
}

void ShellWindow::forgetWebViews() {
  webView_->forget();
  for (const auto& view : furtherViews_) view->forget();
}

ShellWindow::~ShellWindow() {
  if (onGone_) onGone_();
  forgetWebViews();
  themeSignals_.disconnectAll();
  // Destroyed by us: the application hears nothing more from it.
  windowSignals_.disconnectAll();
  menuBar_.reset();  // takes the bar and its shortcuts away while the window is whole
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

std::expected<void, std::string> ShellWindow::set(WindowSwitch which, bool on) {
  if (!window_) return std::unexpected("the window is closed");
  auto* window = GTK_WINDOW(window_.get());
  switch (which) {
    case WindowSwitch::Visible:
      gtk_widget_set_visible(window_.get(), on);
      break;
    case WindowSwitch::Resizable:
      gtk_window_set_resizable(window, on);
      break;
    case WindowSwitch::Decorated:
      gtk_window_set_decorated(window, on);
      break;
    // GTK has no such window properties: the choice is kept for the getters.
    case WindowSwitch::Maximizable:
      maximizable_ = on;
      break;
    case WindowSwitch::Minimizable:
      minimizable_ = on;
      break;
    case WindowSwitch::Closable:
      gtk_window_set_deletable(window, on);
      break;
    case WindowSwitch::Enabled:
      gtk_widget_set_sensitive(window_.get(), on);
      break;
    case WindowSwitch::Fullscreen:
      on ? gtk_window_fullscreen(window) : gtk_window_unfullscreen(window);
      break;
    case WindowSwitch::AlwaysOnTop:
      gtk_window_set_keep_above(window, on);
      break;
    case WindowSwitch::AlwaysOnBottom:
      gtk_window_set_keep_below(window, on);
      break;
    case WindowSwitch::SkipTaskbar:
      gtk_window_set_skip_taskbar_hint(window, on);
      break;
    case WindowSwitch::VisibleOnAllWorkspaces:
      on ? gtk_window_stick(window) : gtk_window_unstick(window);
      break;
    // X11 keeps no window out of screen captures, and the window manager draws the shadows:
    // accepted and left as they are.
    case WindowSwitch::ContentProtected:
    case WindowSwitch::Shadow:
      break;
    case WindowSwitch::IgnoreCursorEvents:
      ignoreCursorEvents(on);
      break;
    case WindowSwitch::CursorVisible:
      cursorVisible_ = on;
      applyCursor();
      break;
    case WindowSwitch::CursorGrab:
      return grabCursor(on);
  }
  return {};
}

GdkWindow* ShellWindow::nativeWindow() const {
  if (!window_) return nullptr;
  gtk_widget_realize(window_.get());
  return gtk_widget_get_window(window_.get());
}

// GTK takes the limits in logical pixels; a missing one of a pair sets no limit on its side.
void ShellWindow::setSizeConstraints(const SizeConstraints& constraints) {
  constraints_ = constraints;
  applySizeConstraints();
}

void ShellWindow::applySizeConstraints() {
  if (!window_) return;
  const double scale = scaleFactor();
  auto logical = [scale](std::optional<std::uint32_t> pixels, int none) {
    return pixels ? static_cast<int>(std::lround(*pixels / scale)) : none;
  };
  GdkGeometry hints{};
  int mask = 0;
  if (constraints_.minWidth || constraints_.minHeight) {
    hints.min_width = logical(constraints_.minWidth, 0);
    hints.min_height = logical(constraints_.minHeight, 0);
    mask |= GDK_HINT_MIN_SIZE;
  }
  if (constraints_.maxWidth || constraints_.maxHeight) {
    hints.max_width = logical(constraints_.maxWidth, G_MAXSHORT);
    hints.max_height = logical(constraints_.maxHeight, G_MAXSHORT);
    mask |= GDK_HINT_MAX_SIZE;
  }
  gtk_window_set_geometry_hints(GTK_WINDOW(window_.get()), nullptr, &hints,
                                static_cast<GdkWindowHints>(mask));
}

void ShellWindow::setIcon(const IconPixels& icon) {
  if (!window_) return;
  GOwned<GBytes, g_bytes_unref> bytes(g_bytes_new(icon.rgba.data(), icon.rgba.size()));
  auto pixbuf = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_bytes(
      bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
      static_cast<int>(icon.height), static_cast<int>(icon.width * 4)));
  gtk_window_set_icon(GTK_WINDOW(window_.get()), pixbuf.get());
}

// X11 knows one kind of request: the urgency hint.
void ShellWindow::requestUserAttention(std::optional<AttentionRequest> request) {
  if (window_) gtk_window_set_urgency_hint(GTK_WINDOW(window_.get()), request.has_value());
}

void ShellWindow::setCursorIcon(const std::string& cssName) {
  cursorName_ = cssName;
  applyCursor();
}

// The web engine sets the page's own cursor as the pointer moves over the page's content, which
// then shows instead until the next call.
void ShellWindow::applyCursor() {
  GdkWindow* native = nativeWindow();
  if (!native) return;
  auto cursor = GObjectPtr<GdkCursor>::adopt(gdk_cursor_new_from_name(
      gdk_window_get_display(native), cursorVisible_ ? cursorName_.c_str() : "none"));
  gdk_window_set_cursor(native, cursor.get());
  for (WebView* view : webViews()) {
    GtkWidget* widget = static_cast<ShellWebView*>(view)->widget();
    GdkWindow* viewWindow = widget ? gtk_widget_get_window(widget) : nullptr;
    if (viewWindow && viewWindow != native) gdk_window_set_cursor(viewWindow, cursor.get());
  }
}

void ShellWindow::setCursorPosition(PhysicalPosition inClientArea) {
  PointerState pointer = pointerState();
  if (!window_ || !pointer.device) return;
  const PhysicalPosition origin = innerPosition();
  const double scale = scaleFactor();
  gdk_device_warp(pointer.device, gtk_widget_get_screen(window_.get()),
                  static_cast<int>(std::lround((origin.x + inClientArea.x) / scale)),
                  static_cast<int>(std::lround((origin.y + inClientArea.y) / scale)));
}

// An empty input shape lets every click through to the windows below.
void ShellWindow::ignoreCursorEvents(bool ignore) {
  GdkWindow* native = nativeWindow();
  if (!native) return;
  if (!ignore) {
    gdk_window_input_shape_combine_region(native, nullptr, 0, 0);
    return;
  }
  cairo_region_t* nothing = cairo_region_create();
  gdk_window_input_shape_combine_region(native, nothing, 0, 0);
  cairo_region_destroy(nothing);
}

// Only the pointer grab of X11 confines the pointer to a window; GDK's seat grab does not.
std::expected<void, std::string> ShellWindow::grabCursor(bool grab) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  if (!grab) {
    gdk_pointer_ungrab(GDK_CURRENT_TIME);
    return {};
  }
  GdkWindow* native = nativeWindow();
  if (!native || !gdk_window_is_viewable(native)) {
    return std::unexpected("the window is not on screen");
  }
  const GdkGrabStatus status =
      gdk_pointer_grab(native, TRUE,
                       static_cast<GdkEventMask>(GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK |
                                                 GDK_BUTTON_RELEASE_MASK),
                       native, nullptr, GDK_CURRENT_TIME);
  G_GNUC_END_IGNORE_DEPRECATIONS
  if (status != GDK_GRAB_SUCCESS) return std::unexpected("the pointer could not be grabbed");
  return {};
}

// The window's own background shows where no web view covers it.
void ShellWindow::setBackgroundColor(std::optional<Color> color) {
  if (!window_) return;
  GtkStyleContext* style = gtk_widget_get_style_context(window_.get());
  if (background_) {
    gtk_style_context_remove_provider(style, GTK_STYLE_PROVIDER(background_.get()));
    background_.reset();
  }
  if (!color) return;
  const GdkRGBA rgba{color->red / 255.0, color->green / 255.0, color->blue / 255.0,
                     color->alpha / 255.0};
  // GDK writes the colour the same in every locale, as CSS wants it.
  GOwned<char, g_free> text(gdk_rgba_to_string(&rgba));
  const std::string css = std::string("window { background-color: ") + text.get() + "; }";
  background_ = GObjectPtr<GtkCssProvider>::adopt(gtk_css_provider_new());
  gtk_css_provider_load_from_data(background_.get(), css.c_str(), -1, nullptr);
  gtk_style_context_add_provider(style, GTK_STYLE_PROVIDER(background_.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

void ShellWindow::setTitle(const std::string& title) {
  if (window_) gtk_window_set_title(GTK_WINDOW(window_.get()), title.c_str());
}

// GTK sizes the client area in logical pixels.
void ShellWindow::setInnerSize(PhysicalSize size) {
  if (!window_) return;
  const double scale = scaleFactor();
  gtk_window_resize(GTK_WINDOW(window_.get()),
                    std::max(1, static_cast<int>(std::lround(size.width / scale))),
                    std::max(1, static_cast<int>(std::lround(size.height / scale))));
}

void ShellWindow::focus() {
  if (window_) gtk_window_present(GTK_WINDOW(window_.get()));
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
  views_ = nullptr;
  titleRow_ = nullptr;
  themeSignals_.disconnectAll();
  forgetWebViews();
  if (callbacks_.destroyed) loop_.post(callbacks_.destroyed);
}

}  // namespace zora::platform::gtk
