/*
 * Checks how resolveGrant turns capabilities and manifests into allowed and denied tables keyed by
 * command, scope values keyed by scope id, and global scopes keyed by service. Most tests resolve
 * one capability over sampleManifests() through resolved(), which reports an unexpected failure
 * itself, and then inspect the tables. The platform test passes its target explicitly, and the
 * failure test calls resolveGrant directly because it needs the error text.
 */
#include "bridge/acl/resolution.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "acl_test_support.h"

namespace zora::acl {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::manifest;
using testing::permission;
using testing::referencedPermissions;
using testing::resolved;

ScopeValues values(std::vector<nlohmann::json> allow, std::vector<nlohmann::json> deny = {}) {
  return {std::move(allow), std::move(deny)};
}

ManifestTable sampleManifests() {
  ManifestTable manifests;
  // "core" has no permissions of its own; its default set leads into the default set of another
  // manifest, so `core:default` ends at allow-close.
  manifests["core"] = manifest({}, {"core:window:default"});
  manifests["core:window"] =
      manifest({permission("allow-close", {"close"}), permission("allow-set-title", {"set_title"}),
                permission("deny-close", {}, {"close"})},
               {"allow-close"});
  // Whether a permission names commands decides where its scope goes: allow-read has both, so its
  // values belong to its entries, while scope-home and scope-tmp have no commands and feed the
  // service's global scope. "cycle-a" and "cycle-b" contain each other and serve only the failure
  // test.
  manifests["fs"] = manifest(
      {permission("allow-read", {"read"}, {}, values({{{"path", "/home/*"}}}, {"/home/secret"})),
       permission("allow-write", {"write"}), permission("deny-write", {}, {"write"}),
       permission("scope-home", {}, {}, values({"a"}, {"b"})),
       permission("scope-tmp", {}, {}, values({"c"})), permission("no-scope", {}, {})},
      {"allow-read"},
      {{"reading", "", {"allow-read", "scope-home"}},
       {"everything", "", {"reading", "allow-write", "default"}},
       {"cycle-a", "", {"cycle-b"}},
       {"cycle-b", "", {"allow-write", "cycle-a"}}});
  // There is deliberately no default set here, which makes `log:default` an unknown permission.
  manifests["log"] = manifest({permission("allow-log", {"log"})});
  manifests[std::string(kAppAclKey)] = manifest({permission("allow-ping", {"ping"})});
  return manifests;
}

// The identifier "main" reappears in the expected error texts. One local context and no remote
// URLs mean one entry for each time a command is reached.
Capability localCapability(std::vector<std::string> permissions) {
  return {.identifier = "main", .local = true, .windows = {"*"}, .permissions = permissions};
}

TEST(Resolution, OneEntryPerReferenceAndContextInReferenceOrder) {
  // The three references all end at allow-close, directly or through default sets. With the
  // contexts local, a.example and b.example that makes 3 * 3 = 9 entries; the window and webview
  // patterns do not multiply them, as each entry carries both lists whole.
  Capability capability{
      .identifier = "wide",
      .local = true,
      .remoteUrls = {"https://a.example/*", "https://b.example/*"},
      .windows = {"main", "tools/*"},
      .webviews = {"view-*"},
      .permissions = {"core:default", "core:window:default", "core:window:allow-close"}};
  PermissionData data = resolved(capability, sampleManifests());

  const std::vector<GrantEntry>& entries = data.grant.allowed.at("plugin:window|close");
  ASSERT_EQ(entries.size(), 9u);
  std::vector<std::string> contexts;
  for (const GrantEntry& entry : entries) {
    // Only a context that is not local has a remote pattern to read.
    contexts.push_back(entry.context.isLocal() ? "local" : entry.context.remote->text);
    EXPECT_EQ(entry.referencedBy().capability, "wide");
    // An entry names the permission finally reached, not the set through which the capability got
    // there.
    EXPECT_EQ(entry.referencedBy().permission, "allow-close");
    EXPECT_THAT(entry.windows(), ElementsAre("main", "tools/*"));
    EXPECT_THAT(entry.webviews(), ElementsAre("view-*"));
    EXPECT_FALSE(entry.scopeId.has_value());
  }
  const std::vector<std::string> perReference = {"local", "https://a.example/*",
                                                 "https://b.example/*"};
  std::vector<std::string> expected;
  // References form the outer order and contexts the inner one: local, a, b for the first
  // reference, then the same again for the next.
  for (int reference = 0; reference < 3; ++reference) {
    expected.insert(expected.end(), perReference.begin(), perReference.end());
  }
  EXPECT_EQ(contexts, expected);
  EXPECT_FALSE(data.grant.allowed.contains("plugin:window|set_title"));
}

// The `core:` prefix is dropped from the command key, so `core:window` gives `plugin:window|...`.
// The app key leaves the bare command name.
TEST(Resolution, CommandKeysFollowThePermissionKey) {
  struct Case {
    std::string reference;
    std::string commandKey;
  };
  const Case cases[] = {
      {"core:window:allow-set-title", "plugin:window|set_title"},
      {"fs:allow-write", "plugin:fs|write"},
      {"__app-acl__:allow-ping", "ping"},
  };
  for (const Case& each : cases) {
    PermissionData data = resolved(localCapability({each.reference}), sampleManifests());
    // Must hold before begin() is dereferenced, and it also shows that no other command slipped
    // in.
    ASSERT_EQ(data.grant.allowed.size(), 1u) << each.reference;
    EXPECT_EQ(data.grant.allowed.begin()->first, each.commandKey);
  }
}

TEST(Resolution, SetsExpandRecursivelyAndEachReachCounts) {
  PermissionData data = resolved(localCapability({"fs:everything"}), sampleManifests());
  // "everything" reaches allow-read through "reading" and again through "default".
  EXPECT_THAT(referencedPermissions(data.grant.allowed.at("plugin:fs|read")),
              ElementsAre("allow-read", "allow-read"));
  EXPECT_THAT(referencedPermissions(data.grant.allowed.at("plugin:fs|write")),
              ElementsAre("allow-write"));
  EXPECT_TRUE(data.grant.denied.empty());
  const ScopeValues& global = data.grant.globalScopes.at("fs");
  // "everything" reaches scope-home once, through "reading", so its values appear once, unlike the
  // doubled entry of allow-read.
  EXPECT_THAT(global.allow, ElementsAre("a"));
  EXPECT_THAT(global.deny, ElementsAre("b"));
}

TEST(Resolution, DenyingPermissionsFillTheDeniedTable) {
  PermissionData data =
      resolved(localCapability({"fs:deny-write", "core:window:deny-close"}), sampleManifests());
  EXPECT_TRUE(data.grant.allowed.empty());
  EXPECT_THAT(referencedPermissions(data.grant.denied.at("plugin:fs|write")),
              ElementsAre("deny-write"));
  EXPECT_THAT(referencedPermissions(data.grant.denied.at("plugin:window|close")),
              ElementsAre("deny-close"));
}

TEST(Resolution, EveryReachOfAScopedPermissionGetsItsOwnScopeId) {
  // The unscoped allow-write stands between two references to the same scoped permission. The
  // table ends up with two scopes of equal content under different ids, and the write entry takes
  // no id.
  PermissionData data = resolved(
      localCapability({"fs:allow-read", "fs:allow-write", "fs:allow-read"}), sampleManifests());
  const std::vector<GrantEntry>& reads = data.grant.allowed.at("plugin:fs|read");
  ASSERT_EQ(reads.size(), 2u);
  // Both optionals are dereferenced next, so the test has to stop here if one is empty.
  ASSERT_TRUE(reads[0].scopeId && reads[1].scopeId);
  EXPECT_NE(*reads[0].scopeId, *reads[1].scopeId);
  EXPECT_EQ(data.grant.commandScopes.size(), 2u);
  for (const GrantEntry& read : reads) {
    const ScopeValues& scope = data.grant.commandScopes.at(*read.scopeId);
    EXPECT_THAT(scope.allow, ElementsAre(nlohmann::json{{"path", "/home/*"}}));
    EXPECT_THAT(scope.deny, ElementsAre("/home/secret"));
  }
  EXPECT_FALSE(data.grant.allowed.at("plugin:fs|write").front().scopeId.has_value());
}

TEST(Resolution, GlobalScopesKeepTheOrderOfAppending) {
  // Values are appended in the order of the references: "c" from scope-tmp comes before "a" from
  // scope-home, although the manifest lists them the other way round. no-scope adds nothing.
  PermissionData data = resolved(localCapability({"fs:scope-tmp", "fs:scope-home", "fs:no-scope"}),
                                 sampleManifests());
  EXPECT_TRUE(data.grant.allowed.empty());
  ASSERT_EQ(data.grant.globalScopes.size(), 1u);
  EXPECT_THAT(data.grant.globalScopes.at("fs").allow, ElementsAre("c", "a"));
  EXPECT_THAT(data.grant.globalScopes.at("fs").deny, ElementsAre("b"));
}

TEST(Resolution, PlatformLimitsOfCapabilitiesAndPermissions) {
  ManifestTable manifests = sampleManifests();
  // One limit sits on a permission and the other, below, on a capability. Each of the two commands
  // is thereby tied to one platform, and Linux gets neither.
  manifests["fs"].permissions.at("allow-write").platforms = {{TargetPlatform::MacOS}};
  Capability forWindows = localCapability({"fs:allow-read"});
  forWindows.platforms = {{TargetPlatform::Windows}};
  const Capability capabilities[] = {forWindows, localCapability({"fs:allow-write"})};

  // The manifests are passed by value, so the same table can be resolved again for the next
  // target.
  PermissionData onLinux = resolved(capabilities, manifests, TargetPlatform::Linux);
  EXPECT_TRUE(onLinux.grant.allowed.empty());
  // allow-read is scoped, so a skipped capability must not leave its scope values behind either.
  EXPECT_TRUE(onLinux.grant.commandScopes.empty());

  PermissionData onMac = resolved(capabilities, manifests, TargetPlatform::MacOS);
  EXPECT_EQ(onMac.grant.allowed.size(), 1u);
  EXPECT_TRUE(onMac.grant.allowed.contains("plugin:fs|write"));

  PermissionData onWindows = resolved(capabilities, manifests, TargetPlatform::Windows);
  EXPECT_TRUE(onWindows.grant.allowed.contains("plugin:fs|read"));
  EXPECT_FALSE(onWindows.grant.allowed.contains("plugin:fs|write"));
}

TEST(Resolution, FailuresNameTheCapabilityAndTheFault) {
  struct Case {
    std::vector<std::string> remoteUrls;
    std::string reference;
    std::string error;
  };
  // The last colon separates key and identifier, so `core:window` asks for "window" in the "core"
  // manifest and fails as an unknown permission, not as an unknown key. A reference without a
  // colon, or with nothing after it, is malformed. In the last row the reference itself is valid,
  // which leaves the unclosed group in the URL as the fault.
  const Case cases[] = {
      {{}, "nokey:allow-x", "capability `main`: unknown permission key `nokey`"},
      {{}, "fs:allow-nothing", "unknown permission `fs:allow-nothing`"},
      {{}, "log:default", "unknown permission `log:default`"},
      {{}, "core:window", "unknown permission `core:window`"},
      {{}, "fs", "permission reference `fs` is not key:identifier"},
      {{}, "fs:", "permission reference `fs:` is not key:identifier"},
      {{}, "fs:cycle-a", "permission set `fs:cycle-a` contains itself"},
      {{"https://example.com/(unclosed"},
       "fs:allow-read",
       "capability `main`: invalid remote URL pattern"},
  };
  for (const Case& each : cases) {
    Capability capability = localCapability({each.reference});
    capability.remoteUrls = each.remoteUrls;
    auto grant = resolveGrant(std::span(&capability, 1), sampleManifests(), kBuildTargetPlatform);
    // error() may be read only when there is no value, so an unexpected success has to end the
    // test here.
    ASSERT_FALSE(grant.has_value()) << each.reference;
    EXPECT_THAT(grant.error(), HasSubstr(each.error));
  }
}

}  // namespace
}  // namespace zora::acl
