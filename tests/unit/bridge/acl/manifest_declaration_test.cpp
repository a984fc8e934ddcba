/*
 * Checks how deriveManifest builds a service manifest from a declaration of command names, default
 * lists and schema text. The derived permissions, default set and parsed schema are inspected
 * directly, without resolving a grant. Declarations that contradict themselves or each other have
 * to throw Panic.
 */
#include "bridge/acl/manifest_declaration.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/panic.h"

namespace zora::acl {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// "set_app_theme" shows the naming rule: permission identifiers replace underscores with hyphens,
// giving `allow-set-app-theme`, while the command lists and descriptions keep the name as
// declared.
constexpr std::string_view kCommands[] = {"set_app_theme", "version"};
constexpr std::string_view kDefaultCommands[] = {"version"};
constexpr std::string_view kIncludes[] = {"core:app:default", "extra"};

TEST(ManifestDeclaration, EveryCommandGetsAnAllowAndADenyPermission) {
  ServiceManifest manifest = deriveManifest(
      {.key = "core:app", .commands = kCommands, .defaultCommands = kDefaultCommands});
  // Two commands with an allow and a deny permission each make four. The default commands add a
  // set, not further permissions.
  ASSERT_EQ(manifest.permissions.size(), 4u);
  const Permission& allow = manifest.permissions.at("allow-set-app-theme");
  EXPECT_EQ(allow.description,
            "Enables the set_app_theme command without any pre-configured scope.");
  EXPECT_THAT(allow.allowCommands, ElementsAre("set_app_theme"));
  EXPECT_THAT(allow.denyCommands, IsEmpty());
  const Permission& deny = manifest.permissions.at("deny-set-app-theme");
  EXPECT_EQ(deny.description, "Denies the set_app_theme command without any pre-configured scope.");
  EXPECT_THAT(deny.allowCommands, IsEmpty());
  EXPECT_THAT(deny.denyCommands, ElementsAre("set_app_theme"));
  // The identifier is held both as the map key and inside the permission, so the two have to
  // agree.
  for (const auto& [identifier, permission] : manifest.permissions) {
    EXPECT_EQ(identifier, permission.identifier);
    EXPECT_FALSE(permission.scope.has_value());
    EXPECT_FALSE(permission.platforms.has_value());
  }
  EXPECT_TRUE(manifest.permissions.contains("allow-version"));
  EXPECT_TRUE(manifest.permissions.contains("deny-version"));
  EXPECT_THAT(manifest.sets, IsEmpty());
  EXPECT_FALSE(manifest.globalScopeSchema.has_value());
}

// Includes are taken over as written, whether they name another service's set or a local
// identifier, and "extra" is accepted though no command declares it. Default commands are turned
// into their allow permissions, so "version" becomes `allow-version`.
TEST(ManifestDeclaration, DefaultSetTakesTheIncludesThenTheCommands) {
  ServiceManifest manifest = deriveManifest({.key = "svc",
                                             .commands = kCommands,
                                             .defaultCommands = kDefaultCommands,
                                             .defaultIncludes = kIncludes});
  ASSERT_TRUE(manifest.defaultSet.has_value());
  EXPECT_EQ(manifest.defaultSet->identifier, "default");
  EXPECT_THAT(manifest.defaultSet->members,
              ElementsAre("core:app:default", "extra", "allow-version"));

  // Declaring commands does not make them default: without default lists the set is absent, not
  // empty.
  EXPECT_FALSE(deriveManifest({.key = "svc", .commands = kCommands}).defaultSet.has_value());
}

TEST(ManifestDeclaration, SchemaIsParsed) {
  ServiceManifest manifest = deriveManifest(
      {.key = "svc", .globalScopeSchema = R"({"type": "object", "required": ["name"]})"});
  ASSERT_TRUE(manifest.globalScopeSchema.has_value());
  EXPECT_EQ(manifest.globalScopeSchema->at("required"), nlohmann::json::array({"name"}));
}

TEST(ManifestDeclaration, ContradictionsArePanics) {
  constexpr std::string_view kTwice[] = {"version", "version"};
  // "name" is not among kCommands, so as a default command it has no allow permission to refer to.
  constexpr std::string_view kUndeclared[] = {"name"};
  EXPECT_THROW(deriveManifest({.key = "svc", .commands = kTwice}), Panic);
  EXPECT_THROW(
      deriveManifest({.key = "svc", .commands = kCommands, .defaultCommands = kUndeclared}), Panic);
  EXPECT_THROW(deriveManifest({.key = "svc", .globalScopeSchema = "{not json"}), Panic);
  // The repeated key lies between two declarations, so it takes the call that receives the whole
  // list to notice it.
  const ServiceManifestDeclaration sameKey[] = {{.key = "svc"}, {.key = "svc"}};
  EXPECT_THROW(deriveManifests(sameKey), Panic);
}

}  // namespace
}  // namespace zora::acl
