// Admission of a call by the permission authority: what every command call pays before it runs.

#include <benchmark/benchmark.h>

#include "app/product_grant.h"
#include "bridge/acl/authority.h"
#include "bridge/acl/resolution.h"

namespace zora {
namespace {

const acl::Authority& productAuthority() {
  static const acl::Authority authority(app::productGrant());
  return authority;
}

void admit(benchmark::State& state, std::string_view commandKey, const acl::Origin& origin) {
  const acl::Authority& authority = productAuthority();
  for (auto _ : state) {
    benchmark::DoNotOptimize(authority.admit(commandKey, "main", "main", origin));
  }
}

const acl::Origin kLocal = acl::Origin::local();
const acl::Origin kRemote = acl::Origin::remote("https://elsewhere.example.net/page");

// One entry, and the three entries of a command reached through three references.
BENCHMARK_CAPTURE(admit, GrantedLocalOneEntry, "plugin:window|close", kLocal);
BENCHMARK_CAPTURE(admit, GrantedLocalThreeEntries, "plugin:app|version", kLocal);
BENCHMARK_CAPTURE(admit, UngrantedLocal, "plugin:window|show", kLocal);
BENCHMARK_CAPTURE(admit, GrantedFromRemoteOrigin, "plugin:app|version", kRemote);

// A grant for remote pages: the caller's URL is matched against a URL pattern.
void admitRemotePattern(benchmark::State& state) {
  acl::ManifestTable manifests;
  manifests["updater"].permissions.emplace(
      "allow-check", acl::Permission{.identifier = "allow-check", .allowCommands = {"check"}});
  const acl::Capability capability{.identifier = "remote",
                                   .remoteUrls = {"https://*.example.com/*"},
                                   .windows = {"*"},
                                   .permissions = {"updater:allow-check"}};
  auto grant = acl::resolveGrant({&capability, 1}, manifests, acl::kBuildTargetPlatform);
  if (!grant) {
    state.SkipWithError(grant.error().c_str());
    return;
  }
  const acl::Authority authority({std::move(*grant), std::move(manifests)});
  const acl::Origin origin = acl::Origin::remote("https://docs.example.com/guide/page");
  for (auto _ : state) {
    benchmark::DoNotOptimize(authority.admit("plugin:updater|check", "main", "main", origin));
  }
}
BENCHMARK(admitRemotePattern);

void refusalText(benchmark::State& state) {
  const acl::Authority& authority = productAuthority();
  for (auto _ : state) {
    benchmark::DoNotOptimize(authority.refusalText("window", "show", "main", "main", kLocal));
  }
}
BENCHMARK(refusalText);

}  // namespace
}  // namespace zora
