/*
 * Checks which grant entries admit a command for a given window label, webview label and origin.
 * sampleGrant() resolves five capabilities over two manifests; one test runs a table of calls
 * through an Authority built from it, another passes the same grant straight to admittingEntries.
 * The last test resolves a capability of its own that both allows and denies one command.
 */
#include "bridge/acl/admission.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "acl_test_support.h"
#include "bridge/acl/authority.h"

namespace zora::acl {
namespace {

using testing::manifest;
using testing::permission;

PermissionData sampleGrant() {
  ManifestTable manifests;
  manifests["core:window"] = manifest(
      {permission("allow-close", {"close"}), permission("allow-set-title", {"set_title"})});
  manifests["fs"] =
      manifest({permission("allow-read", {"read"}), permission("deny-read", {}, {"read"})});
  // The capabilities with remote URLs alone leave `local` unset and so grant nothing to local
  // pages. The refused set_title row for the local origin on "main" relies on this, because
  // "remote-sites" matches that window.
  const std::vector<Capability> capabilities = {
      {.identifier = "local-main",
       .local = true,
       .windows = {"main"},
       .permissions = {"core:window:allow-close"}},
      {.identifier = "remote-sites",
       .remoteUrls = {"https://*.example.com/*"},
       .windows = {"*"},
       .permissions = {"core:window:allow-set-title", "fs:allow-read"}},
      {.identifier = "panels",
       .local = true,
       .webviews = {"panel-*"},
       .permissions = {"core:window:allow-set-title"}},
      {.identifier = "local-all",
       .local = true,
       .windows = {"*"},
       .permissions = {"fs:allow-read"}},
      {.identifier = "blocked",
       .remoteUrls = {"https://blocked.example.com/*"},
       .windows = {"*"},
       .permissions = {"fs:deny-read"}},
  };
  return testing::resolved(capabilities, std::move(manifests));
}

TEST(Admission, DenialsContextsAndLabelPatterns) {
  struct Case {
    std::string commandKey;
    std::string window;
    std::string webview;
    Origin origin;
    std::vector<std::string> admittedBy;  // capabilities of the admitting entries; empty: refused
  };
  const Origin docs = Origin::remote("https://docs.example.com/page");
  // This origin fits the URL pattern of "remote-sites" as well as that of "blocked", so for fs
  // read a grant and a denial meet and the denial has to win.
  const Origin blocked = Origin::remote("https://blocked.example.com/page");
  // A matching window or a matching webview is enough: window "any" is in no pattern of "panels",
  // yet webview "panel-1" fits `panel-*` and is admitted, while "side" is not. The row with
  // "tools/inspector/a" shows that `*` also matches labels containing slashes.
  const Case cases[] = {
      {"plugin:window|close", "main", "main", Origin::local(), {"local-main"}},
      {"plugin:window|close", "other", "other", Origin::local(), {}},
      {"plugin:window|close", "main", "main", docs, {}},
      {"plugin:window|set_title", "main", "main", docs, {"remote-sites"}},
      {"plugin:window|set_title", "main", "main", Origin::remote("https://example.org/"), {}},
      {"plugin:window|set_title", "main", "main", Origin::remote("not a url"), {}},
      {"plugin:window|set_title", "main", "main", Origin::local(), {}},
      {"plugin:window|set_title", "any", "panel-1", Origin::local(), {"panels"}},
      {"plugin:window|set_title", "any", "side", Origin::local(), {}},
      {"plugin:fs|read", "tools/inspector/a", "x/y", Origin::local(), {"local-all"}},
      {"plugin:fs|read", "main", "main", docs, {"remote-sites"}},
      {"plugin:fs|read", "main", "main", blocked, {}},
      {"plugin:fs|write", "main", "main", Origin::local(), {}},
      {"plugin:nothing|at_all", "main", "main", Origin::local(), {}},
  };
  Authority authority(sampleGrant());
  for (const Case& each : cases) {
    SCOPED_TRACE(each.commandKey + " " + each.window + " " + each.webview + " " +
                 each.origin.text());
    auto admitted = authority.admit(each.commandKey, each.window, each.webview, each.origin);
    // A refusal is the absence of a value, not an empty list of entries.
    if (each.admittedBy.empty()) {
      EXPECT_FALSE(admitted.has_value());
      continue;
    }
    ASSERT_TRUE(admitted.has_value());
    std::vector<std::string> capabilities;
    for (const GrantEntry& entry : *admitted)
      capabilities.push_back(entry.referencedBy().capability);
    // Compares the whole list, so an additional admitting entry fails the row just as a missing
    // one does.
    EXPECT_EQ(capabilities, each.admittedBy);
  }
}

TEST(Admission, ADenialForOneOriginLeavesTheOthersAdmitted) {
  PermissionData data = sampleGrant();
  // Both tables must hold the command, otherwise the two expectations below could pass without a
  // denial and a grant ever competing.
  ASSERT_TRUE(data.grant.denied.contains("plugin:fs|read"));
  ASSERT_TRUE(data.grant.allowed.contains("plugin:fs|read"));
  const Origin blocked = Origin::remote("https://blocked.example.com/");
  EXPECT_FALSE(admittingEntries(data.grant, "plugin:fs|read", "main", "main", blocked));
  EXPECT_TRUE(admittingEntries(data.grant, "plugin:fs|read", "main", "main", Origin::local()));
}

TEST(Admission, ALocalDenialWinsOverEveryGrantForLocalPages) {
  ManifestTable manifests;
  manifests["fs"] =
      manifest({permission("allow-read", {"read"}), permission("deny-read", {}, {"read"})});
  // With a local context and one URL pattern, each of the two permissions yields two entries. The
  // denied table therefore covers local pages and the remote pattern alike, and both calls below
  // are refused although matching grants exist.
  const Capability capability{.identifier = "both",
                              .local = true,
                              .remoteUrls = {"https://*.example.com/*"},
                              .windows = {"*"},
                              .permissions = {"fs:allow-read", "fs:deny-read"}};
  Authority authority(testing::resolved(capability, std::move(manifests)));
  EXPECT_FALSE(authority.admit("plugin:fs|read", "main", "main", Origin::local()));
  EXPECT_FALSE(
      authority.admit("plugin:fs|read", "main", "main", Origin::remote("https://a.example.com/")));
}

}  // namespace
}  // namespace zora::acl
