#pragma once
// The grant as the program holds it: tables keyed by full command key, so that admission needs
// no expansion at run time, together with the manifests that explain refusals.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bridge/acl/grant_entry.h"
#include "bridge/acl/manifest.h"

namespace zora::acl {

// Command key ("plugin:window|set_title") to its entries, in resolution order.
using CommandTable = std::map<std::string, std::vector<GrantEntry>, std::less<>>;

struct ResolvedGrant {
  CommandTable allowed;
  CommandTable denied;
  std::map<std::uint64_t, ScopeValues> commandScopes;            // by scope id
  std::map<std::string, ScopeValues, std::less<>> globalScopes;  // by permission key
};

// Everything the permission authority is built from.
struct PermissionData {
  ResolvedGrant grant;
  ManifestTable manifests;
};

}  // namespace zora::acl
