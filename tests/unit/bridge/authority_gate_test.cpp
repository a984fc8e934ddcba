// The dispatcher's gate keeps each decision: a kept decision must be the one the permission
// data gives, for every command, window, web view and origin, however the calls interleave.

#include "bridge/authority_gate.h"

#include <gtest/gtest.h>

#include "acl/acl_test_support.h"

namespace zora {
namespace {

using acl::Origin;
using acl::testing::manifest;
using acl::testing::permission;

std::shared_ptr<const acl::Authority> sampleAuthority() {
  acl::ManifestTable manifests;
  manifests["core:window"] = manifest(
      {permission("allow-close", {"close"}), permission("allow-set-title", {"set_title"})});
  const std::vector<acl::Capability> capabilities = {
      {.identifier = "local-main",
       .local = true,
       .windows = {"main"},
       .permissions = {"core:window:allow-close"}},
      {.identifier = "remote-docs",
       .remoteUrls = {"https://docs.example.com/*"},
       .windows = {"*"},
       .permissions = {"core:window:allow-set-title"}},
  };
  return std::make_shared<const acl::Authority>(
      acl::testing::resolved(capabilities, std::move(manifests)));
}

struct Call {
  std::string command;
  std::string window;
  std::string webview;
  Origin origin;
};

TEST(AuthorityGate, KeptDecisionsMatchThePermissionDataWhateverTheOrder) {
  auto authority = sampleAuthority();
  AuthorityGate gate(authority);
  const Origin docs = Origin::remote("https://docs.example.com/");
  const Origin other = Origin::remote("https://other.example.com/");
  std::vector<Call> calls = {
      {"plugin:window|close", "main", "main", Origin::local()},
      {"plugin:window|close", "second", "second", Origin::local()},
      {"plugin:window|close", "main", "main", docs},
      {"plugin:window|set_title", "main", "main", docs},
      {"plugin:window|set_title", "main", "main", other},
      {"plugin:window|set_title", "main", "main", Origin::local()},
      // Command names are the page's text: none may pass for another split of the same
      // characters ("plugin:window|close" + "main" + "main").
      {"plugin:window|closemain", "main", "", Origin::local()},
      {"plugin:window|closemainmain", "", "", Origin::local()},
  };
  // First in order, then in reverse, then in order again: every answer after the first comes
  // from what the gate kept.
  for (int pass = 0; pass < 3; ++pass) {
    for (const Call& call : calls) {
      SCOPED_TRACE(testing::Message()
                   << "pass " << pass << ": " << call.command << " " << call.window << " "
                   << call.webview << " " << call.origin.text());
      auto expected = authority->admit(call.command, call.window, call.webview, call.origin);
      auto decided = gate.admit(call.command, CallSite{call.window, call.webview, call.origin});
      ASSERT_EQ(decided.has_value(), expected.has_value());
      if (!expected) continue;
      ASSERT_EQ((*decided)->size(), expected->size());
      for (std::size_t i = 0; i < expected->size(); ++i) {
        EXPECT_EQ((**decided)[i].referencedBy().capability,
                  (*expected)[i].referencedBy().capability);
      }
    }
    std::ranges::reverse(calls);
  }
}

}  // namespace
}  // namespace zora
