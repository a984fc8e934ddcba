/*
 * Puts a tray icon on the session bus by exporting one object on a private connection and
 * answering the desktop's calls on it. createStatusNotifierItem connects, claims a name, exports
 * the object and then watches for the watcher, whose appearance triggers registration. Property
 * reads are answered from a shared ItemState. Method calls open the menu or become click events
 * posted to the listener. The setters change that same state and then, where the host has to know,
 * emit a signal. The icon object and both bus callbacks hold the state by shared pointer, so a
 * late callback still finds it.
 */
#include "platform/gtk/gtk_tray.h"

#include <gio/gio.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <atomic>

#include "platform/gtk/gobject_ptr.h"

namespace zora::platform::gtk {
namespace {

constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";

// GDBus routes only what is declared here, so a new property or method needs an entry in this text
// as well as a branch in property() or call(). The declared type must match the variant that
// property() builds.
constexpr const char* kIntrospection = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <property name="XAyatanaLabel" type="s" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

// The returned interface points into the parsed node, which is why the node is never freed.
GDBusInterfaceInfo* itemInterface() {
  // Parsed once and kept for the life of the process.
  static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  return node ? g_dbus_node_info_lookup_interface(node, kItemInterface) : nullptr;
}

// The icon as the protocol carries it: ARGB32 pixels in network byte order.
GVariant* pixmapOf(const std::optional<RgbaImage>& icon) {
  GVariantBuilder pixmaps;
  // The full array type is given up front because an absent icon adds no element, and an empty
  // array cannot have its type inferred.
  g_variant_builder_init(&pixmaps, G_VARIANT_TYPE("a(iiay)"));
  if (icon && icon->isComplete() && icon->width > 0 && icon->height > 0) {
    std::vector<std::uint8_t> argb(icon->rgba.size());
    // Moves alpha from last to first in each pixel: the RGBA bytes 10, 20, 30, 255 become 255, 10,
    // 20, 30. Testing i + 3 keeps the last read inside the buffer.
    for (std::size_t i = 0; i + 3 < icon->rgba.size(); i += 4) {
      argb[i] = icon->rgba[i + 3];
      argb[i + 1] = icon->rgba[i];
      argb[i + 2] = icon->rgba[i + 1];
      argb[i + 3] = icon->rgba[i + 2];
    }
    // The array is copied into the variant, so argb may go out of scope. The new variant is
    // floating, and adding it to the builder through "@ay" takes it over.
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(),
                                                sizeof(std::uint8_t));
    g_variant_builder_add(&pixmaps, "(ii@ay)", static_cast<gint32>(icon->width),
                          static_cast<gint32>(icon->height), bytes);
  }
  return g_variant_builder_end(&pixmaps);
}

// What the bus callbacks share with the icon; it lives until the last of them is gone.
struct ItemState {
  ItemState(const MenuContext& menus, TraySpec start, TrayListener onEvent)
      : context(menus), spec(std::move(start)), listener(std::move(onEvent)) {}
  // A reference, not a copy: the context has to outlive the icon and any bus callback still
  // holding this state.
  const MenuContext& context;
  TraySpec spec;
  TrayListener listener;
  bool visible = true;
  GObjectPtr<GDBusConnection> bus;
  std::string busName;
  GObjectPtr<GtkWidget> openMenu;  // the menu shown last, kept until the next one

  // Returns a new floating variant, which GDBus takes over when it sends the reply. Values are
  // read from spec at the moment of the call, so a setter only has to store its value before it
  // signals.
  GVariant* property(std::string_view name) const {
    const std::string title = spec.title.value_or("");
    if (name == "Category") return g_variant_new_string("ApplicationStatus");
    if (name == "Id") return g_variant_new_string(spec.id.c_str());
    if (name == "Title" || name == "XAyatanaLabel") return g_variant_new_string(title.c_str());
    if (name == "Status") return g_variant_new_string(visible ? "Active" : "Passive");
    if (name == "WindowId") return g_variant_new_int32(0);
    if (name == "IconPixmap") return pixmapOf(spec.icon);
    if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap") return pixmapOf(std::nullopt);
    if (name == "ToolTip") {
      // The four fields are icon name, icon pixels, title and text; the tooltip goes in the title
      // field. The temporary string lasts until the end of this statement, and g_variant_new
      // copies it.
      return g_variant_new("(s@a(iiay)ss)", "", pixmapOf(std::nullopt),
                           spec.tooltip.value_or("").c_str(), "");
    }
    if (name == "ItemIsMenu") return g_variant_new_boolean(FALSE);
    // An object path cannot be empty in D-Bus, so this property needs a branch of its own instead
    // of the empty-string fallback.
    if (name == "Menu") return g_variant_new_object_path("/NO_DBUSMENU");
    // Fits only properties declared as "s"; one of another type that reached this line would be
    // answered with the wrong type.
    return g_variant_new_string("");  // the icon names: the pixels say it all
  }

  // With no destination the signal is broadcast to whoever listens on this connection's bus.
  // Floating arguments are consumed by the call, so callers don't release them.
  void emit(const char* signal, GVariant* arguments = nullptr) const {
    g_dbus_connection_emit_signal(bus.get(), nullptr, kItemPath, kItemInterface, signal, arguments,
                                  nullptr);
  }

  // Posts copies of the listener and the event, so the job doesn't depend on this state when it
  // runs. Without a listener the event is dropped.
  void report(const TrayEvent& event) const {
    if (listener) context.loop.post([listener = listener, event] { listener(event); });
  }

  // A click the desktop reports as one activation: pressed and released at the point.
  void click(MouseButton button, int x, int y) const {
    // The rectangle has no size and sits at the click, because the icon's real bounds are unknown.
    TrayEvent event{.type = TrayEvent::Type::Click,
                    .position = {static_cast<double>(x), static_cast<double>(y)},
                    .rect = {{x, y}, {0, 0}},
                    .button = button,
                    .buttonState = ButtonState::Down};
    report(event);
    // The first report already took its own copy, so reusing the event here leaves the posted
    // press unchanged.
    event.buttonState = ButtonState::Up;
    report(event);
  }

  void showMenu(int x, int y) {
    if (!spec.menu) return;
    // The previous menu goes before its pointer is replaced, so at most one menu per icon exists.
    if (openMenu) gtk_widget_destroy(openMenu.get());
    GtkWidget* shell = buildDetachedMenu(context, *spec.menu);
    openMenu = GObjectPtr<GtkWidget>::retain(shell);
    // The point is on the desktop: the menu opens over the root window.
    openMenuAt(shell, gdk_get_default_root_window(), x, y);
  }

  void call(std::string_view method, GVariant* parameters) {
    gint32 x = 0, y = 0;
    // Must come before the parameters are read: Scroll carries an integer and a string, which
    // "(ii)" would not match.
    if (method == "Scroll") return;
    g_variant_get(parameters, "(ii)", &x, &y);
    if (method == "Activate") {
      // With menuOnLeftClick set, an activation at (1200, 8) opens the menu there and also posts a
      // left press and release at that point. Without it, only the two events follow.
      if (spec.menuOnLeftClick) showMenu(x, y);
      click(MouseButton::Left, x, y);
    } else if (method == "SecondaryActivate") {
      click(MouseButton::Middle, x, y);
    } else if (method == "ContextMenu") {
      showMenu(x, y);
      click(MouseButton::Right, x, y);
    }
  }

  void registerWithWatcher() const {
    // No callback is given, so the reply is ignored and a failed registration is not retried until
    // the watcher appears again.
    g_dbus_connection_call(bus.get(), kWatcherName, kWatcherPath, kWatcherName,
                           "RegisterStatusNotifierItem", g_variant_new("(s)", busName.c_str()),
                           nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
  }
};

using SharedState = std::shared_ptr<ItemState>;

// The callbacks' user data is a heap-allocated shared pointer, one for each registration, which
// freeState deletes when GDBus lets go of it.
SharedState& stateOf(gpointer data) {
  return *static_cast<SharedState*>(data);
}

void freeState(gpointer data) {
  delete static_cast<SharedState*>(data);
}

void onMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                  GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  // A copy, not a reference: it keeps the state alive for the whole call even if the work inside
  // removes the icon.
  SharedState state = stateOf(data);
  state->context.loop.upcall([&] { state->call(method, parameters); });
  // None of the declared methods has an output argument, so an empty reply suits them all,
  // including the ignored Scroll. This call also consumes the invocation.
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* onGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                        const gchar* name, GError**, gpointer data) {
  SharedState state = stateOf(data);
  return state->context.loop.upcall([&] { return state->property(name); },
                                    static_cast<GVariant*>(nullptr));
}

// Runs once the watcher is found to be on the bus and again each time it comes back, so the icon
// returns after the desktop's panel restarts.
void onWatcherAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer data) {
  SharedState state = stateOf(data);
  state->context.loop.upcall([&] { state->registerWithWatcher(); });
}

constexpr GDBusInterfaceVTable kVTable = {onMethodCall, onGetProperty, nullptr, {}};

class StatusNotifierItem final : public TrayIcon {
 public:
  StatusNotifierItem(SharedState state, guint registration, guint watch)
      : state_(std::move(state)), registration_(registration), watch_(watch) {}

  ~StatusNotifierItem() override {
    // Watching stops first so that no new registration starts during teardown, and the object is
    // unregistered while the connection is still open. state_ keeps the connection object valid
    // through all these steps.
    g_bus_unwatch_name(watch_);
    g_dbus_connection_unregister_object(state_->bus.get(), registration_);
    // The host sees the icon's names go with its connection.
    g_dbus_connection_close(state_->bus.get(), nullptr, nullptr, nullptr);
    if (state_->openMenu) gtk_widget_destroy(state_->openMenu.get());
  }

  void setIcon(std::optional<RgbaImage> icon) override {
    // Stored before the signal, which carries no pixels: the host reads IconPixmap again in
    // response. The tooltip and title setters keep the same order.
    state_->spec.icon = std::move(icon);
    state_->emit("NewIcon");
  }
  // No signal is needed, since showMenu reads the menu at the next request. A null menu makes
  // showMenu do nothing.
  void setMenu(std::shared_ptr<MenuNode> menu) override { state_->spec.menu = std::move(menu); }
  void setTooltip(std::optional<std::string> tooltip) override {
    state_->spec.tooltip = std::move(tooltip);
    state_->emit("NewToolTip");
  }
  void setTitle(std::optional<std::string> title) override {
    state_->spec.title = std::move(title);
    state_->emit("NewTitle");
  }
  void setVisible(bool visible) override {
    state_->visible = visible;
    state_->emit("NewStatus", g_variant_new("(s)", visible ? "Active" : "Passive"));
  }
  // Pixels need no file here, and there is no template image off macOS.
  void setTempDirPath(std::optional<std::filesystem::path> path) override {
    state_->spec.tempDirPath = std::move(path);
  }
  void setIconAsTemplate(bool asTemplate) override { state_->spec.iconAsTemplate = asTemplate; }
  void setShowMenuOnLeftClick(bool onLeft) override { state_->spec.menuOnLeftClick = onLeft; }

 private:
  SharedState state_;
  guint registration_;
  guint watch_;
};

// Takes ownership of the error: the message is copied into the text before the error is freed. A
// null error gives "unknown error".
std::string errorText(const char* what, GError* error) {
  std::string text = std::string(what) + ": " + (error ? error->message : "unknown error");
  if (error) g_error_free(error);
  return text;
}

}  // namespace

std::expected<std::unique_ptr<TrayIcon>, std::string> createStatusNotifierItem(
    const MenuContext& context, TraySpec spec, TrayListener listener) {
  // Shared by all icons of the process, so that each gets its own bus name: process 4242 would use
  // names ending in -4242-1, then -4242-2.
  static std::atomic<unsigned> next{1};
  auto state = std::make_shared<ItemState>(context, std::move(spec), std::move(listener));
  GError* error = nullptr;
  GOwned<char, g_free> address(
      g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error));
  if (!address) return std::unexpected(errorText("no session bus for the tray icon", error));
  // A connection of its own: one connection exports one object per path, and every icon is
  // at the path the protocol names.
  state->bus = GObjectPtr<GDBusConnection>::adopt(g_dbus_connection_new_for_address_sync(
      address.get(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error));
  if (!state->bus) return std::unexpected(errorText("no session bus for the tray icon", error));
  state->busName = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" +
                   std::to_string(next.fetch_add(1));
  GVariant* owned = g_dbus_connection_call_sync(
      state->bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "RequestName", g_variant_new("(su)", state->busName.c_str(), 4u /* do not queue */), nullptr,
      G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
  if (!owned) return std::unexpected(errorText("cannot name the tray icon on the bus", error));
  g_variant_unref(owned);
  // Exported before the watch starts, because a host may read the properties as soon as it hears
  // of the icon.
  const guint registration =
      g_dbus_connection_register_object(state->bus.get(), kItemPath, itemInterface(), &kVTable,
                                        new SharedState(state), freeState, &error);
  if (registration == 0) return std::unexpected(errorText("cannot export the tray icon", error));
  // Holds a second shared pointer of its own, released separately from the exported object's. The
  // callback arrives through the main loop, not from within this call.
  const guint watch =
      g_bus_watch_name_on_connection(state->bus.get(), kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                     onWatcherAppeared, nullptr, new SharedState(state), freeState);
  return std::make_unique<StatusNotifierItem>(std::move(state), registration, watch);
}

}  // namespace zora::platform::gtk
