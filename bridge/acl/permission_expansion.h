#pragma once
// Expands a permission reference ("core:window:allow-center", "updater:default", "core:default")
// into the permissions it stands for, in order; a permission reached twice occurs twice.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/acl/manifest.h"

namespace zora::acl {

struct ExpandedPermission {
  std::string_view key;  // the manifest's permission key, owned by the manifest table
  const Permission* permission;
};

// Fails on an unknown key, permission or set and on a set that contains itself.
std::expected<std::vector<ExpandedPermission>, std::string> expandReference(
    const ManifestTable& manifests, std::string_view reference);

}  // namespace zora::acl
