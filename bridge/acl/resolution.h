#pragma once
// Resolves capabilities against the service manifests into the grant tables. Entries are never
// merged: a command reached through several references has one entry per reference and
// context.

#include <expected>
#include <span>
#include <string>

#include "bridge/acl/capability.h"
#include "bridge/acl/manifest.h"
#include "bridge/acl/resolved_grant.h"
#include "bridge/acl/target_platform.h"

namespace zora::acl {

// Capabilities and permissions limited to other platforms than `target` grant nothing. Fails
// on a reference that does not resolve and on a remote URL pattern that does not compile.
std::expected<ResolvedGrant, std::string> resolveGrant(std::span<const Capability> capabilities,
                                                       const ManifestTable& manifests,
                                                       TargetPlatform target);

}  // namespace zora::acl
