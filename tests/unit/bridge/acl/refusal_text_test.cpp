/*
 * Pins the exact wording that explains why a command was refused. sampleGrant() resolves its
 * capabilities over sampleManifests(), and the table test asks an Authority built from them for
 * the text of each row. The rows move from an explicit denial, through a grant for another
 * context, to commands known only to the manifests and names nobody declares. Two further tests
 * cover a command key with an empty entry list and the presence of an app manifest.
 */
#include "bridge/acl/refusal_text.h"

#include <gtest/gtest.h>

#include "acl_test_support.h"
#include "bridge/acl/authority.h"

namespace zora::acl {
namespace {

using testing::manifest;
using testing::permission;

ManifestTable sampleManifests() {
  ManifestTable manifests;
  manifests["core:window"] = manifest(
      {permission("allow-close", {"close"}), permission("allow-minimize", {"minimize"}),
       permission("allow-set-title", {"set_title"}), permission("deny-close", {}, {"close"})},
      {"allow-close", "allow-minimize"});
  // The default set reaches "nested" and "looping", which contain each other. Resolution rejects a
  // set that contains itself, so sampleGrant() must reference fs permissions directly and not
  // `fs:default`; only the search for the refusal text walks these sets.
  manifests["fs"] =
      manifest({permission("allow-read", {"read"}), permission("allow-stat", {"stat"}),
                permission("allow-write", {"write"}), permission("deny-write", {}, {"write"})},
               {"read-all"},
               {{"read-all", "", {"allow-read", "nested"}},
                {"nested", "", {"allow-stat", "looping"}},
                {"looping", "", {"nested"}}});
  // The member belongs to another service. The text for window.minimize still lists only the
  // identifiers of the window manifest, not this set.
  manifests["core"] = manifest({}, {"core:window:default"});
  manifests[std::string(kAppAclKey)] = manifest(
      {permission("allow-ping", {"ping"}), permission("allow-pong", {"pong"})}, {"allow-ping"});
  return manifests;
}

// The number of entries shows up in the texts. "panel" is local and has one URL pattern, so its
// permission gives two entries, and "deny-writes" names the same permission twice, which also
// gives two. Each entry is listed, repeated or not.
PermissionData sampleGrant() {
  const std::vector<Capability> capabilities = {
      {.identifier = "panel",
       .local = true,
       .remoteUrls = {"https://*.example.com/*"},
       .windows = {"main", "tools/*"},
       .webviews = {"panel"},
       .permissions = {"core:window:allow-set-title"}},
      {.identifier = "views",
       .local = true,
       .webviews = {"side"},
       .permissions = {"fs:allow-read"}},
      {.identifier = "deny-writes",
       .remoteUrls = {"https://*.example.com/*"},
       .permissions = {"fs:deny-write", "fs:deny-write"}},
      {.identifier = "app",
       .local = true,
       .windows = {"*"},
       .permissions = {"__app-acl__:allow-pong"}},
  };
  return testing::resolved(capabilities, sampleManifests());
}

TEST(RefusalText, EveryForm) {
  struct Case {
    std::string service;
    std::string command;
    std::string window;
    std::string webview;
    Origin origin;
    std::string text;
  };
  const Origin remote = Origin::remote("https://x.example.com/app");
  // An entry in the denied table is enough for the denial text: the local fs.write row gets it
  // although "deny-writes" names only a remote URL. Associated permissions come sorted and include
  // sets that reach the command indirectly. For fs.stat, "nested" holds allow-stat, "looping" and
  // "read-all" hold "nested", and the default set holds "read-all", so all four sets are named.
  // "core" is a known service without a close command, whereas "foo" is no service at all.
  // Commands of the app manifest are written without a service prefix.
  const Case cases[] = {
      {"fs", "write", "main", "main", remote,
       "fs.write explicitly denied on origin remote: https://x.example.com/app\n\n"
       "referenced by: capability: deny-writes, permission: deny-write || "
       "capability: deny-writes, permission: deny-write"},
      {"fs", "write", "main", "main", Origin::local(),
       "fs.write explicitly denied on origin local\n\n"
       "referenced by: capability: deny-writes, permission: deny-write || "
       "capability: deny-writes, permission: deny-write"},
      {"window", "set_title", "other", "x", Origin::local(),
       "window.set_title not allowed on window \"other\", webview \"x\", URL: local\n\n"
       "allowed on: [windows: \"main\", \"tools/*\", webviews: \"panel\", URL: local], "
       "[windows: \"main\", \"tools/*\", webviews: \"panel\", URL: https://*.example.com/*]\n\n"
       "referenced by: capability: panel, permission: allow-set-title || "
       "capability: panel, permission: allow-set-title"},
      {"window", "set_title", "main", "main", Origin::remote("https://evil.org/"),
       "window.set_title not allowed on window \"main\", webview \"main\", URL: "
       "https://evil.org/\n\n"
       "allowed on: [windows: \"main\", \"tools/*\", webviews: \"panel\", URL: local], "
       "[windows: \"main\", \"tools/*\", webviews: \"panel\", URL: https://*.example.com/*]\n\n"
       "referenced by: capability: panel, permission: allow-set-title || "
       "capability: panel, permission: allow-set-title"},
      {"window", "set_title", "tools/a", "x", remote, "allowed"},
      {"fs", "read", "main", "main", Origin::local(),
       "fs.read not allowed on window \"main\", webview \"main\", URL: local\n\n"
       "allowed on: [webviews: \"side\", URL: local]\n\n"
       "referenced by: capability: views, permission: allow-read"},
      {"window", "minimize", "main", "main", Origin::local(),
       "window.minimize not allowed. Permissions associated with this command: "
       "window:allow-minimize, window:default"},
      {"fs", "stat", "main", "main", Origin::local(),
       "fs.stat not allowed. Permissions associated with this command: "
       "fs:allow-stat, fs:default, fs:looping, fs:nested, fs:read-all"},
      {"window", "fly", "main", "main", Origin::local(),
       "window.fly not allowed. Command not found"},
      // The sets "nested" and "looping" contain each other: the search still ends.
      {"fs", "delete", "main", "main", Origin::local(), "fs.delete not allowed. Command not found"},
      {"core", "close", "main", "main", Origin::local(),
       "core.close not allowed. Command not found"},
      {"foo", "bar", "main", "main", Origin::local(), "foo.bar not allowed. Plugin not found"},
      {std::string(kAppAclKey), "ping", "main", "main", Origin::local(),
       "ping not allowed. Permissions associated with this command: allow-ping, default"},
      {std::string(kAppAclKey), "pong", "main", "main", remote,
       "pong not allowed on window \"main\", webview \"main\", URL: https://x.example.com/app\n\n"
       "allowed on: [windows: \"*\", URL: local]\n\n"
       "referenced by: capability: app, permission: allow-pong"},
  };
  Authority authority(sampleGrant());
  for (const Case& each : cases) {
    SCOPED_TRACE(each.service + "." + each.command);
    // Compares the complete text, line breaks included, and goes on to the remaining rows after a
    // mismatch.
    EXPECT_EQ(
        authority.refusalText(each.service, each.command, each.window, each.webview, each.origin),
        each.text);
  }
}

TEST(RefusalText, ACommandWithoutEntriesIsAllowedNowhere) {
  PermissionData data;
  // The key exists but its list is empty, a state set up by hand here. No manifest is added, so
  // this form comes from the grant table alone; with no entries to join, the text ends right after
  // "referenced by: ".
  data.grant.allowed["plugin:window|close"] = {};
  EXPECT_EQ(refusalText(data, "window", "close", "main", "main", Origin::local()),
            "window.close not allowed on window \"main\", webview \"main\", URL: local\n\n"
            "command not allowed on any window/webview/URL context\n\n"
            "referenced by: ");
}

TEST(RefusalText, OnlyAnAppManifestMakesTheAppCommandsChecked) {
  EXPECT_TRUE(Authority(sampleGrant()).hasAppManifest());
  ManifestTable withoutApp = sampleManifests();
  // Only the app key is removed. The other services stay, so the answer below is not merely that
  // of an empty manifest table.
  withoutApp.erase(std::string(kAppAclKey));
  EXPECT_FALSE(Authority(PermissionData{{}, std::move(withoutApp)}).hasAppManifest());
}

}  // namespace
}  // namespace zora::acl
