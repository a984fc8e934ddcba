/*
 * Builders that turn short literals into permissions and manifests, and a wrapper that runs them
 * through resolveGrant. A test fills a ManifestTable with manifest(), lists its capabilities and
 * passes both to resolved(), which returns the grant together with the manifests it came from.
 * referencedPermissions() then reads back which permissions produced a command's entries.
 */
#pragma once
// Small manifests and capabilities for the permission-model tests.

#include <gtest/gtest.h>

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/acl/capability.h"
#include "bridge/acl/manifest.h"
#include "bridge/acl/resolution.h"
#include "bridge/acl/resolved_grant.h"

namespace zora::acl::testing {

inline Permission permission(std::string identifier, std::vector<std::string> allow,
                             std::vector<std::string> deny = {},
                             std::optional<ScopeValues> scope = std::nullopt) {
  return {.identifier = std::move(identifier),
          .description = std::nullopt,
          .allowCommands = std::move(allow),
          .denyCommands = std::move(deny),
          .scope = std::move(scope),
          .platforms = std::nullopt};
}

inline ServiceManifest manifest(std::initializer_list<Permission> permissions,
                                std::vector<std::string> defaultMembers = {},
                                std::initializer_list<PermissionGroup> sets = {}) {
  ServiceManifest result;
  for (const Permission& each : permissions) result.permissions.emplace(each.identifier, each);
  for (const PermissionGroup& set : sets) result.sets.emplace(set.identifier, set);
  // Without default members there is no default set at all, so a reference such as `log:default`
  // fails to resolve instead of expanding to nothing.
  if (!defaultMembers.empty()) {
    result.defaultSet = PermissionGroup{"default", "", std::move(defaultMembers)};
  }
  return result;
}

// Resolution that must succeed; a failure ends the test with its text.
inline PermissionData resolved(std::span<const Capability> capabilities, ManifestTable manifests,
                               TargetPlatform target = kBuildTargetPlatform) {
  auto grant = resolveGrant(capabilities, manifests, target);
  // The failure is recorded without leaving the function. An empty grant then takes the place of
  // the missing one, so a later at() on its tables throws.
  if (!grant) ADD_FAILURE() << grant.error();
  return {grant.value_or(ResolvedGrant{}), std::move(manifests)};
}

// Views the one capability as a span of length 1; it has to outlive only this call.
inline PermissionData resolved(const Capability& capability, ManifestTable manifests) {
  return resolved(std::span(&capability, 1), std::move(manifests));
}

// The permission identifiers of a command's entries, in order.
inline std::vector<std::string> referencedPermissions(const std::vector<GrantEntry>& entries) {
  std::vector<std::string> identifiers;
  for (const GrantEntry& entry : entries) identifiers.push_back(entry.referencedBy().permission);
  return identifiers;
}

}  // namespace zora::acl::testing
