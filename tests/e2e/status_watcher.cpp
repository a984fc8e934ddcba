// A stand-in for the desktop's status area in the end-to-end tests: it owns the
// StatusNotifierWatcher name on the session bus, and when an item registers it prints
// "registered <name>", reads the item's Id and prints "id <id>", then activates the item at
// 12,34 as a left click would and prints "activated". It ends after 60 seconds.

#include <gio/gio.h>

#include <cstdio>
#include <string>

namespace {

constexpr const char* kIntrospection = R"(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
  </interface>
</node>)";

GDBusNodeInfo* gNode = nullptr;
GMainLoop* gLoop = nullptr;

void activate(GDBusConnection* bus, const std::string& name) {
  GVariant* id = g_dbus_connection_call_sync(
      bus, name.c_str(), "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", "org.kde.StatusNotifierItem", "Id"), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  if (id) {
    GVariant* inner = nullptr;
    g_variant_get(id, "(v)", &inner);
    std::printf("id %s\n", g_variant_get_string(inner, nullptr));
    g_variant_unref(inner);
    g_variant_unref(id);
  }
  GVariant* done = g_dbus_connection_call_sync(
      bus, name.c_str(), "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate",
      g_variant_new("(ii)", 12, 34), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  if (done) {
    g_variant_unref(done);
    std::printf("activated\n");
  }
  std::fflush(stdout);
}

void onCall(GDBusConnection* bus, const gchar* sender, const gchar*, const gchar*, const gchar*,
            GVariant* parameters, GDBusMethodInvocation* invocation, gpointer) {
  const gchar* service = nullptr;
  g_variant_get(parameters, "(&s)", &service);
  // An item names itself by its bus name, or by its object path on the caller's connection.
  std::string name = service[0] == '/' ? sender : service;
  std::printf("registered %s\n", name.c_str());
  std::fflush(stdout);
  g_dbus_method_invocation_return_value(invocation, nullptr);
  activate(bus, name);
}

const GDBusInterfaceVTable kVTable = {onCall, nullptr, nullptr, {}};

void onBus(GDBusConnection* bus, const gchar*, gpointer) {
  g_dbus_connection_register_object(bus, "/StatusNotifierWatcher", gNode->interfaces[0], &kVTable,
                                    nullptr, nullptr, nullptr);
}

void onName(GDBusConnection*, const gchar*, gpointer) {
  std::printf("watching\n");
  std::fflush(stdout);
}

}  // namespace

int main() {
  gNode = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  gLoop = g_main_loop_new(nullptr, FALSE);
  g_bus_own_name(G_BUS_TYPE_SESSION, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE,
                 onBus, onName, nullptr, nullptr, nullptr);
  g_timeout_add_seconds(
      60,
      [](gpointer) -> gboolean {
        g_main_loop_quit(gLoop);
        return G_SOURCE_REMOVE;
      },
      nullptr);
  g_main_loop_run(gLoop);
  return 0;
}
