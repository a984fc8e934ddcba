/*
 * Checks how an Authority converts the raw JSON scope values of a grant into typed rules, for the
 * entries that admitted a command or for a whole service. The tests obtain entries through
 * admitted() and hand them to commandScope with a converter; globalScope needs only the service
 * name. Converted lists are cached inside the Authority, so the tests build a fresh one each and
 * count converter calls to see when the cache was used.
 */
#include "bridge/acl/scope_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "acl_test_support.h"
#include "bridge/acl/authority.h"
#include "support/panic.h"

namespace zora::acl {
namespace {

using ::testing::ElementsAre;
using testing::manifest;
using testing::permission;

struct PathRule {
  std::string path;
  // ElementsAre compares the converted rules with ==.
  bool operator==(const PathRule&) const = default;
};

// A second rule type, needed to request one scope id as two different types.
struct TagRule {
  std::string tag;
  bool operator==(const TagRule&) const = default;
};

// Counts its conversions, so the tests see what the cache spares.
struct CountingConversion {
  int calls = 0;
  std::expected<PathRule, std::string> operator()(const nlohmann::json& value) {
    // Counted before the check, so failed conversions are included. The tests read the counter
    // from their own object, which works only while the converter is not copied on the way.
    ++calls;
    if (!value.is_object() || !value.contains("path")) {
      return std::unexpected("expected an object with a path, got " + value.dump());
    }
    return PathRule{value.at("path").get<std::string>()};
  }
};

std::expected<TagRule, std::string> toTag(const nlohmann::json& value) {
  return TagRule{value.dump()};
}

ScopeValues paths(std::vector<std::string> allow, std::vector<std::string> deny = {}) {
  ScopeValues values;
  for (auto& each : allow) values.allow.push_back({{"path", each}});
  for (auto& each : deny) values.deny.push_back({{"path", each}});
  return values;
}

PermissionData sampleGrant() {
  ManifestTable manifests;
  // allow-broken and global-bad hold values that are not path objects. Resolution accepts them as
  // plain JSON, and the fault appears only when a converter sees them. allow-read adds an unscoped
  // entry for read and is the only source of stat.
  manifests["fs"] = manifest({
      permission("allow-home", {"read"}, {}, paths({"/home/*"}, {"/home/secret"})),
      permission("allow-tmp", {"read"}, {}, paths({"/tmp/*"})),
      permission("allow-read", {"read", "stat"}),
      permission("allow-broken", {"list"}, {}, ScopeValues{{42}, {}}),
      permission("global-data", {}, {}, paths({"/data"}, {"/data/private"})),
  });
  manifests["net"] = manifest({permission("global-bad", {}, {}, ScopeValues{{}, {"bad"}})});
  // The order of these references fixes the order of the read entries: allow-home, then the
  // unscoped allow-read, then allow-tmp.
  const Capability capability{
      .identifier = "main",
      .local = true,
      .windows = {"*"},
      .permissions = {"fs:allow-home", "fs:allow-read", "fs:allow-tmp", "fs:allow-broken",
                      "fs:global-data", "net:global-bad"}};
  return testing::resolved(capability, std::move(manifests));
}

// A refused command comes back as an empty list, so callers that use front() depend on the sample
// grant admitting the command.
std::vector<GrantEntry> admitted(const Authority& authority, std::string_view command) {
  return authority.admit(command, "main", "main", Origin::local())
      .value_or(std::vector<GrantEntry>{});
}

TEST(CommandScope, UnionOfTheAdmittingEntriesInOrder) {
  Authority authority(sampleGrant());
  CountingConversion convert;
  auto scope = authority.commandScope<PathRule>(admitted(authority, "plugin:fs|read"), convert);
  ASSERT_TRUE(scope.has_value()) << scope.error();
  // The unscoped entry between the two scoped ones adds no values and does not widen the result.
  EXPECT_THAT(*scope->allow, ElementsAre(PathRule{"/home/*"}, PathRule{"/tmp/*"}));
  EXPECT_THAT(*scope->deny, ElementsAre(PathRule{"/home/secret"}));

  auto unscoped = authority.commandScope<PathRule>(admitted(authority, "plugin:fs|stat"), convert);
  ASSERT_TRUE(unscoped.has_value());
  // An unscoped command still gets lists to dereference; they are empty, not null.
  EXPECT_TRUE(unscoped->allow->empty());
  EXPECT_TRUE(unscoped->deny->empty());
}

TEST(CommandScope, ConvertedOncePerScopeIdAndType) {
  Authority authority(sampleGrant());
  const std::vector<GrantEntry> entries = admitted(authority, "plugin:fs|read");
  CountingConversion convert;
  ASSERT_TRUE(authority.commandScope<PathRule>(entries, convert));
  EXPECT_EQ(convert.calls, 3);
  ASSERT_TRUE(authority.commandScope<PathRule>(entries, convert));
  EXPECT_EQ(convert.calls, 3);

  // A single scoped entry hands out the cached lists themselves.
  const std::vector<GrantEntry> homeOnly = {entries.front()};
  auto first = authority.commandScope<PathRule>(homeOnly, convert);
  auto second = authority.commandScope<PathRule>(homeOnly, convert);
  EXPECT_EQ(first->allow.get(), second->allow.get());

  // The id is already cached as PathRule. Asking for TagRule has to run the other converter
  // instead of returning the stored lists.
  auto tags = authority.commandScope<TagRule>(homeOnly, toTag);
  ASSERT_TRUE(tags.has_value());
  EXPECT_THAT(*tags->allow, ElementsAre(TagRule{R"({"path":"/home/*"})"}));
}

TEST(CommandScope, AFailedConversionFailsTheCallAndIsTriedAgain) {
  Authority authority(sampleGrant());
  const std::vector<GrantEntry> entries = admitted(authority, "plugin:fs|list");
  CountingConversion convert;
  auto failed = authority.commandScope<PathRule>(entries, convert);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error(), "error deserializing scope: expected an object with a path, got 42");
  EXPECT_EQ(convert.calls, 1);

  // Accepts any value but yields the same PathRule type, so a cached failure for this scope id
  // would show up as a failed retry.
  auto lenient = [](const nlohmann::json& value) -> std::expected<PathRule, std::string> {
    return PathRule{value.dump()};
  };
  auto retried = authority.commandScope<PathRule>(entries, lenient);
  ASSERT_TRUE(retried.has_value());
  EXPECT_THAT(*retried->allow, ElementsAre(PathRule{"42"}));
}

TEST(CommandScope, AScopeIdOutsideTheTableIsAFault) {
  Authority authority(sampleGrant());
  GrantEntry stray = admitted(authority, "plugin:fs|stat").front();
  // The stat entry has no scope of its own. The id set here has no counterpart in the grant's
  // scope table, and that must raise a Panic rather than pass as an empty scope.
  stray.scopeId = 999;
  CountingConversion convert;
  EXPECT_THROW((void)authority.commandScope<PathRule>(std::span(&stray, 1), convert), Panic);
}

TEST(GlobalScope, ServiceWideValuesConvertedOnceAndCached) {
  Authority authority(sampleGrant());
  CountingConversion convert;
  auto scope = authority.globalScope<PathRule>("fs", convert);
  ASSERT_TRUE(scope.has_value()) << scope.error();
  EXPECT_THAT(*scope->allow, ElementsAre(PathRule{"/data"}));
  EXPECT_THAT(*scope->deny, ElementsAre(PathRule{"/data/private"}));
  auto again = authority.globalScope<PathRule>("fs", convert);
  EXPECT_EQ(again->allow.get(), scope->allow.get());
  // One allow and one deny value make two conversions; the second request added none.
  EXPECT_EQ(convert.calls, 2);

  // A service without global scope values gives empty lists and success, and does not call the
  // converter.
  auto none = authority.globalScope<PathRule>("shell", convert);
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE(none->allow->empty() && none->deny->empty());

  auto bad = authority.globalScope<PathRule>("net", convert);
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error(), "error deserializing scope: expected an object with a path, got \"bad\"");
  EXPECT_FALSE(authority.globalScope<PathRule>("net", convert).has_value());
  // Each request for "net" tries its single bad value anew, because failures are not cached: 2 + 1
  // + 1 = 4.
  EXPECT_EQ(convert.calls, 4);
}

}  // namespace
}  // namespace zora::acl
