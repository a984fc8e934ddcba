/*
 * Compares the product's permission grant and its manifests with tables written out as text, then
 * checks what an authority built from that grant admits and how it words a refusal. Small parsers
 * turn the table cells into command names, entry counts and lookup keys, and the tests loop over
 * the rows. The grant and the authority are built once and shared read-only between tests. A
 * change to the granted commands therefore has to be made in the tables as well, and a changed
 * default set in its own table.
 */
#include "app/product_grant.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/acl/authority.h"
#include "bridge/acl/manifest_declaration.h"

namespace zora::app {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The rows of the product's grant table, cell by cell as the grant's description writes them:
// service, granted commands with their entry counts, commands that are not granted.
struct GrantRow {
  // The bare service name, without the "core:" prefix that a core service has in its manifest key.
  std::string_view service;
  // Comma-separated commands, with the expected number of grant entries in parentheses after each
  // one.
  std::string_view granted;
  // Comma-separated commands without counts, or the word "none".
  std::string_view notGranted;
};
// Both command columns matter: together they have to name the complete command set of the
// service's manifest. Adjacent literals are joined by the compiler, so a cell broken across source
// lines must keep its space, as in "items " followed by "(3)". Membership in a default set does
// not settle the count: exit and restart are both in the process set, yet have 1 and 2 entries.
constexpr GrantRow kGrantTable[] = {
    {"app",
     "app_hide (1), app_show (1), name (3), set_app_theme (1), native_version (3), version (3)",
     "default_window_icon"},
    {"event", "emit (3), emit_to (3), listen (3), unlisten (3)", "none"},
    {"image", "from_bytes (2), from_path (2), new (3), rgba (2), size (3)", "none"},
    {"menu",
     "append (3), create_default (3), get (3), insert (3), is_checked (2), is_enabled (2), items "
     "(3), new (3), popup (3), prepend (3), remove (3), remove_at (2), set_accelerator (2), "
     "set_as_app_menu (2), set_as_help_menu_for_nsapp (2), set_as_window_menu (2), "
     "set_as_windows_menu_for_nsapp (2), set_checked (3), set_enabled (3), set_icon (3), set_text "
     "(3), text (3)",
     "none"},
    {"path",
     "basename (2), dirname (2), extname (2), is_absolute (2), join (2), normalize (2), resolve "
     "(2), resolve_directory (2)",
     "none"},
    {"resources", "close (3)", "none"},
    {"tray",
     "get_by_id (3), new (3), remove_by_id (2), set_icon (3), set_icon_as_template (2), set_menu "
     "(3), set_show_menu_on_left_click (3), set_temp_dir_path (2), set_title (3), set_tooltip (3), "
     "set_visible (3)",
     "none"},
    {"webview",
     "create_webview (1), create_webview_window (1), get_all_webviews (3), "
     "internal_toggle_devtools (3), print (1), set_webview_background_color (1), set_webview_focus "
     "(1), set_webview_position (1), set_webview_size (1), set_webview_zoom (1), webview_close "
     "(1), webview_hide (1), webview_position (3), webview_show (1), webview_size (3)",
     "clear_all_browsing_data, reparent"},
    {"window",
     "available_monitors (1), center (1), close (1), create (1), current_monitor (1), "
     "cursor_position (1), get_all_windows (2), inner_position (1), inner_size (1), "
     "internal_toggle_maximize (2), is_closable (1), is_decorated (1), is_enabled (1), is_focused "
     "(1), is_fullscreen (1), is_maximizable (1), is_maximized (1), is_minimizable (1), "
     "is_minimized (1), is_resizable (1), is_visible (1), maximize (1), minimize (1), "
     "monitor_from_point (1), outer_position (1), outer_size (1), primary_monitor (2), "
     "scale_factor (1), start_dragging (1), start_resize_dragging (1), theme (2), title (2), "
     "toggle_maximize (1), unmaximize (1), unminimize (1)",
     "destroy, hide, request_user_attention, set_always_on_bottom, set_always_on_top, "
     "set_background_color, set_badge_count, set_badge_label, set_closable, set_content_protected, "
     "set_cursor_grab, set_cursor_icon, set_cursor_position, set_cursor_visible, set_decorations, "
     "set_effects, set_enabled, set_focus, set_fullscreen, set_icon, set_ignore_cursor_events, "
     "set_max_size, set_maximizable, set_min_size, set_minimizable, set_overlay_icon, "
     "set_position, set_progress_bar, set_resizable, set_shadow, set_size, set_size_constraints, "
     "set_skip_taskbar, set_theme, set_title, set_title_bar_style, set_visible_on_all_workspaces, "
     "show"},
    {"log", "log (2)", "none"},
    {"process", "exit (1), restart (2)", "none"},
    {"shell", "execute (1), open (2)", "kill, spawn, stdin_write"},
    {"updater", "check (2), download (2), download_and_install (1), install (2)", "none"},
};

// Manifest key and the members of its default set, in order.
struct DefaultSetRow {
  // The full manifest key, such as "core:window", unlike the bare service name in the grant table.
  std::string_view key;
  // A comma-separated list whose order counts, because it is compared as a vector.
  std::string_view members;
};
// The "core" row differs from the others: its members refer to the default sets of nine other
// manifests, whereas the other rows list permissions of their own service.
constexpr DefaultSetRow kDefaultSets[] = {
    {"core",
     "core:path:default, core:event:default, core:window:default, core:webview:default, "
     "core:app:default, core:image:default, core:resources:default, core:menu:default, "
     "core:tray:default"},
    {"core:app", "allow-version, allow-name, allow-native-version"},
    {"core:event", "allow-listen, allow-unlisten, allow-emit, allow-emit-to"},
    {"core:image", "allow-new, allow-from-bytes, allow-from-path, allow-rgba, allow-size"},
    {"core:menu",
     "allow-new, allow-append, allow-prepend, allow-insert, allow-remove, allow-remove-at, "
     "allow-items, allow-get, allow-popup, allow-create-default, allow-set-as-app-menu, "
     "allow-set-as-window-menu, allow-text, allow-set-text, allow-is-enabled, allow-set-enabled, "
     "allow-set-accelerator, allow-set-as-windows-menu-for-nsapp, "
     "allow-set-as-help-menu-for-nsapp, allow-is-checked, allow-set-checked, allow-set-icon"},
    {"core:path",
     "allow-resolve-directory, allow-resolve, allow-normalize, allow-join, allow-dirname, "
     "allow-extname, allow-basename, allow-is-absolute"},
    {"core:resources", "allow-close"},
    {"core:tray",
     "allow-new, allow-get-by-id, allow-remove-by-id, allow-set-icon, allow-set-menu, "
     "allow-set-tooltip, allow-set-title, allow-set-visible, allow-set-temp-dir-path, "
     "allow-set-icon-as-template, allow-set-show-menu-on-left-click"},
    {"core:webview",
     "allow-get-all-webviews, allow-webview-position, allow-webview-size, "
     "allow-internal-toggle-devtools"},
    {"core:window",
     "allow-get-all-windows, allow-scale-factor, allow-inner-position, allow-outer-position, "
     "allow-inner-size, allow-outer-size, allow-is-fullscreen, allow-is-minimized, "
     "allow-is-maximized, allow-is-focused, allow-is-decorated, allow-is-resizable, "
     "allow-is-maximizable, allow-is-minimizable, allow-is-closable, allow-is-visible, "
     "allow-is-enabled, allow-title, allow-current-monitor, allow-primary-monitor, "
     "allow-monitor-from-point, allow-available-monitors, allow-cursor-position, allow-theme, "
     "allow-internal-toggle-maximize"},
    {"log", "allow-log"},
    {"process", "allow-exit, allow-restart"},
    {"shell", "allow-open"},
    {"updater", "allow-check, allow-download, allow-install, allow-download-and-install"},
};

// Services whose manifest key has the "core:" prefix. If a core service were missing here, it
// would be looked up under its bare name and the at() call on the manifests would throw.
constexpr std::string_view kCoreServices[] = {"app",       "event", "image",   "menu",  "path",
                                              "resources", "tray",  "webview", "window"};

// Splits at a comma followed by one space, so the pieces need no trimming. A comma without the
// space would leave two commands in a single item.
std::vector<std::string> splitList(std::string_view list) {
  std::vector<std::string> items;
  // Without this case "none" would be taken for a command of that name.
  if (list == "none") return items;
  for (auto piece : std::views::split(list, std::string_view(", "))) {
    items.emplace_back(piece.begin(), piece.end());
  }
  return items;
}

// The count applies twice: to the entries stored under the command's key and to those that admit()
// returns for a local page.
struct GrantedCommand {
  std::string name;
  std::size_t entries;
};

// "name (3)" gives the command and its number of entries.
std::vector<GrantedCommand> grantedCommands(const GrantRow& row) {
  std::vector<GrantedCommand> commands;
  for (const std::string& item : splitList(row.granted)) {
    // Finds the space before the parenthesis. In "name (3)" that is position 4, so the name is the
    // first four characters and the number starts at position 6.
    auto open = item.find(" (");
    // stoul reads the digits and stops at the closing parenthesis. An item without a count fails
    // loudly: npos + 2 wraps round to 1, so "name" would hand "ame" to stoul, which throws.
    commands.push_back({item.substr(0, open), std::stoul(item.substr(open + 2))});
  }
  return commands;
}

// Maps "window" to "core:window" and leaves "log" as it is.
std::string manifestKeyOf(std::string_view service) {
  bool core = std::ranges::find(kCoreServices, service) != std::end(kCoreServices);
  return core ? fmt::format("core:{}", service) : std::string(service);
}

// Forms the key of a command in the grant, for example "plugin:window|close". Core services get no
// "core:" here, so this key and the manifest key must not be mixed up.
std::string keyOf(std::string_view service, std::string_view command) {
  return fmt::format("plugin:{}|{}", service, command);
}

// Built on first use and kept until the process ends, so iterators and references into it stay
// valid throughout a test.
const acl::PermissionData& grant() {
  static const acl::PermissionData data = productGrant();
  return data;
}

// Made from its own productGrant() call, not from the object that grant() returns; the tests on
// both therefore rely on that function giving equal results each time.
const acl::Authority& authority() {
  static const acl::Authority instance(productGrant());
  return instance;
}

// A remote origin. The capability lists no remote URLs, so even the granted commands are refused
// to it.
const acl::Origin kForeign = acl::Origin::remote("https://elsewhere.example.net/page");

// Later tests build on these values: the identifier "default" and the window pattern "*" reappear
// in the grant entries and in the refusal texts.
TEST(ProductGrant, TheCapabilityIsLocalForEveryWindow) {
  acl::Capability capability = productCapability();
  EXPECT_EQ(capability.identifier, "default");
  EXPECT_TRUE(capability.local);
  EXPECT_THAT(capability.remoteUrls, IsEmpty());
  EXPECT_THAT(capability.windows, ElementsAre("*"));
  EXPECT_THAT(capability.webviews, IsEmpty());
  EXPECT_FALSE(capability.platforms.has_value());
}

TEST(ProductGrant, AllowedTableIsTheGrantTableRowByRow) {
  // Collects the keys while the rows are checked. The loop finds commands missing from the grant,
  // and the comparison at the end finds commands the table does not know.
  std::set<std::string> expectedKeys;
  for (const GrantRow& row : kGrantTable) {
    for (const GrantedCommand& command : grantedCommands(row)) {
      const std::string key = keyOf(row.service, command.name);
      SCOPED_TRACE(key);
      expectedKeys.insert(key);
      auto entries = grant().grant.allowed.find(key);
      // Has to be fatal, because the iterator is dereferenced on the next line.
      ASSERT_NE(entries, grant().grant.allowed.end());
      EXPECT_EQ(entries->second.size(), command.entries);
      for (const acl::GrantEntry& entry : entries->second) {
        EXPECT_TRUE(entry.context.isLocal());
        EXPECT_THAT(entry.windows(), ElementsAre("*"));
        EXPECT_THAT(entry.webviews(), IsEmpty());
        EXPECT_FALSE(entry.scopeId.has_value());
        EXPECT_EQ(entry.referencedBy().capability, "default");
        // Entries of one command refer to the same permission, such as allow-name three times for
        // "name (3)". Repeated references are thus kept and counted, not merged.
        EXPECT_EQ(entry.referencedBy().permission, acl::allowIdentifier(command.name));
      }
    }
  }
  // The set drops repeats, so a table in which one command was overwritten by a second copy of
  // another would fall below 116.
  EXPECT_EQ(expectedKeys.size(), 116u);
  std::set<std::string> actualKeys;
  for (const auto& [key, entries] : grant().grant.allowed) actualKeys.insert(key);
  EXPECT_EQ(actualKeys, expectedKeys);
}

TEST(ProductGrant, NothingIsDeniedAndNothingIsScoped) {
  // With no denials in the grant, the refusals tested below come from a missing entry or from the
  // origin, not from an explicit deny.
  EXPECT_THAT(grant().grant.denied, IsEmpty());
  EXPECT_THAT(grant().grant.commandScopes, IsEmpty());
  EXPECT_THAT(grant().grant.globalScopes, IsEmpty());
}

TEST(ProductGrant, LocalPagesRunEveryGrantedCommandInAnyWindow) {
  for (const GrantRow& row : kGrantTable) {
    for (const GrantedCommand& command : grantedCommands(row)) {
      const std::string key = keyOf(row.service, command.name);
      // The second label belongs to no configured window, and its slash shows that the pattern "*"
      // also matches across a path separator.
      for (std::string_view window : {"main", "settings/advanced"}) {
        auto admitted = authority().admit(key, window, window, acl::Origin::local());
        // Fatal on refusal, since the result is dereferenced next to count its entries.
        ASSERT_TRUE(admitted.has_value()) << key << " in " << window;
        EXPECT_EQ(admitted->size(), command.entries) << key;
      }
    }
  }
}

TEST(ProductGrant, UngrantedCommandsAreRefusedNamingTheirPermission) {
  for (const GrantRow& row : kGrantTable) {
    // Rows with "none" give an empty list and so add no case.
    for (const std::string& command : splitList(row.notGranted)) {
      const std::string key = keyOf(row.service, command);
      EXPECT_FALSE(authority().admit(key, "main", "main", acl::Origin::local())) << key;
      // For a command without a grant the text names the permission that would allow it.
      // Underscores turn into hyphens and the service stays bare: "window.set_title" leads to
      // "window:allow-set-title".
      EXPECT_EQ(authority().refusalText(row.service, command, "main", "main", acl::Origin::local()),
                fmt::format("{}.{} not allowed. Permissions associated with this command: {}:{}",
                            row.service, command, row.service, acl::allowIdentifier(command)));
    }
  }
}

// Covers the other kind of refusal: the command is granted, but not to this origin. The text then
// lists where it is allowed instead of naming a permission to add.
TEST(ProductGrant, OtherOriginsAreRefusedWithOneGroupAndReferencePerEntry) {
  for (const GrantRow& row : kGrantTable) {
    for (const GrantedCommand& command : grantedCommands(row)) {
      const std::string key = keyOf(row.service, command.name);
      EXPECT_FALSE(authority().admit(key, "main", "main", kForeign)) << key;
      // Repeats the same group once per entry, so a command with three entries shows three
      // identical groups.
      const std::vector<std::string> groups(command.entries, "[windows: \"*\", URL: local]");
      const std::vector<std::string> references(
          command.entries,
          fmt::format("capability: default, permission: {}", acl::allowIdentifier(command.name)));
      // The separators differ: groups are joined with a comma and references with "||". The window
      // and webview names in the text are the two "main" arguments of the call.
      EXPECT_EQ(authority().refusalText(row.service, command.name, "main", "main", kForeign),
                fmt::format("{}.{} not allowed on window \"main\", webview \"main\", URL: {}\n\n"
                            "allowed on: {}\n\nreferenced by: {}",
                            row.service, command.name, kForeign.url, fmt::join(groups, ", "),
                            fmt::join(references, " || ")));
    }
  }
}

// Spells the messages out in full. The loops above build their expectations with
// allowIdentifier(), so they could miss a mistake in that function, while these literals would
// show it.
TEST(ProductGrant, RefusalExamples) {
  struct Case {
    std::string service;
    std::string command;
    acl::Origin origin;
    std::string text;
  };
  const acl::Origin other = acl::Origin::remote("https://other.zoraradod.example/");
  // Covers the different branches. An ungranted command gets the same wording from a remote origin
  // as from a local page, because there is no entry to list. An unknown service is reported as
  // "Plugin not found". The app.name case has three entries and process.exit one, which shows the
  // text with and without separators.
  const Case cases[] = {
      {"window", "set_title", acl::Origin::local(),
       "window.set_title not allowed. Permissions associated with this command: "
       "window:allow-set-title"},
      {"window", "show", acl::Origin::local(),
       "window.show not allowed. Permissions associated with this command: window:allow-show"},
      {"app", "default_window_icon", other,
       "app.default_window_icon not allowed. Permissions associated with this command: "
       "app:allow-default-window-icon"},
      {"shell", "spawn", acl::Origin::local(),
       "shell.spawn not allowed. Permissions associated with this command: shell:allow-spawn"},
      {"foo", "bar", acl::Origin::local(), "foo.bar not allowed. Plugin not found"},
      {"app", "name", other,
       "app.name not allowed on window \"main\", webview \"main\", URL: "
       "https://other.zoraradod.example/\n\n"
       "allowed on: [windows: \"*\", URL: local], [windows: \"*\", URL: local], "
       "[windows: \"*\", URL: local]\n\n"
       "referenced by: capability: default, permission: allow-name || "
       "capability: default, permission: allow-name || capability: default, permission: "
       "allow-name"},
      {"process", "exit", other,
       "process.exit not allowed on window \"main\", webview \"main\", URL: "
       "https://other.zoraradod.example/\n\n"
       "allowed on: [windows: \"*\", URL: local]\n\n"
       "referenced by: capability: default, permission: allow-exit"},
  };
  for (const Case& each : cases) {
    EXPECT_EQ(authority().refusalText(each.service, each.command, "main", "main", each.origin),
              each.text);
  }
}

TEST(ProductGrant, TheDragRegionCommandsAreAdmittedButNotTheirNeighbours) {
  // Besides the two drag-region commands, close and execute are included because each has a
  // refused neighbour below: destroy and spawn.
  for (std::string_view admitted :
       {"plugin:window|start_dragging", "plugin:window|internal_toggle_maximize",
        "plugin:window|close", "plugin:shell|execute"}) {
    EXPECT_TRUE(authority().admit(admitted, "main", "main", acl::Origin::local())) << admitted;
  }
  // A grant for one command does not extend to related ones of the same service. The last key
  // names a service that does not exist and is simply not admitted.
  for (std::string_view refused :
       {"plugin:window|destroy", "plugin:window|show", "plugin:shell|spawn", "plugin:foo|bar"}) {
    EXPECT_FALSE(authority().admit(refused, "main", "main", acl::Origin::local())) << refused;
  }
  EXPECT_FALSE(authority().hasAppManifest());
}

// Checks the manifests in both directions: each row must have a manifest, and the key comparison
// at the end rejects a manifest without a row.
TEST(ProductManifests, DefaultSetsRowByRow) {
  const acl::ManifestTable& manifests = grant().manifests;
  std::set<std::string> keys;
  for (const DefaultSetRow& row : kDefaultSets) {
    SCOPED_TRACE(row.key);
    keys.emplace(row.key);
    auto manifest = manifests.find(row.key);
    ASSERT_NE(manifest, manifests.end());
    // Must be fatal, as the optional default set is dereferenced on the next line.
    ASSERT_TRUE(manifest->second.defaultSet.has_value());
    EXPECT_EQ(manifest->second.defaultSet->members, splitList(row.members));
    EXPECT_THAT(manifest->second.sets, IsEmpty());
    // Compares two truth values, which requires the schema for "shell" and forbids it for the
    // other keys in a single check.
    EXPECT_EQ(manifest->second.globalScopeSchema.has_value(), row.key == "shell");
  }
  std::set<std::string> actual;
  for (const auto& [key, manifest] : manifests) actual.insert(key);
  EXPECT_EQ(actual, keys);
}

TEST(ProductManifests, AnAllowAndADenyPermissionForEveryCommandOfTheService) {
  const acl::ManifestTable& manifests = grant().manifests;
  // The "core" manifest only groups default sets and has no permissions of its own. It has no row
  // in the grant table, so the loop below would not cover it.
  EXPECT_THAT(manifests.at("core").permissions, IsEmpty());
  for (const GrantRow& row : kGrantTable) {
    std::set<std::string> expected;
    // Starts with the commands that are not granted, because a manifest describes them too. For
    // "shell" that makes 3 + 2 = 5 commands and so 10 permissions, one allow and one deny for
    // each.
    std::vector<std::string> commands = splitList(row.notGranted);
    for (const GrantedCommand& command : grantedCommands(row)) commands.push_back(command.name);
    for (const std::string& command : commands) {
      expected.insert(acl::allowIdentifier(command));
      expected.insert(acl::denyIdentifier(command));
    }
    std::set<std::string> actual;
    for (const auto& [identifier, permission] :
         manifests.at(manifestKeyOf(row.service)).permissions) {
      actual.insert(identifier);
    }
    // Comparing sets ignores order but catches a surplus permission as well as a missing one.
    EXPECT_EQ(actual, expected) << row.service;
  }
}

TEST(ProductManifests, TheShellSchemaDescribesProgramEntries) {
  // Dereferences the optional without a check of its own and so depends on the schema being
  // present, which the default-set test verifies for "shell".
  const nlohmann::json& schema = *grant().manifests.at("shell").globalScopeSchema;
  EXPECT_EQ(schema.at("type"), "object");
  // The array comparison is exact: "name" is the one required key, while "cmd", "args" and
  // "sidecar" need only appear among the properties.
  EXPECT_EQ(schema.at("required"), nlohmann::json::array({"name"}));
  for (std::string_view key : {"name", "cmd", "args", "sidecar"}) {
    EXPECT_TRUE(schema.at("properties").contains(key)) << key;
  }
}

}  // namespace
}  // namespace zora::app
