#pragma once
// A service's permission manifest: the permissions that allow or deny its commands, the named
// sets that group them, and the schema of the service-wide scope values.

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/acl/target_platform.h"

namespace zora::acl {

// The key of the application's own manifest; its commands are keyed by their bare names.
inline constexpr std::string_view kAppAclKey = "__app-acl__";
inline constexpr std::string_view kDefaultSetIdentifier = "default";

// Data a command checks its arguments against.
struct ScopeValues {
  std::vector<nlohmann::json> allow;
  std::vector<nlohmann::json> deny;
};

struct Permission {
  std::string identifier;  // "allow-set-title"
  std::optional<std::string> description;
  std::vector<std::string> allowCommands;  // bare command names
  std::vector<std::string> denyCommands;
  std::optional<ScopeValues> scope;
  std::optional<std::vector<TargetPlatform>> platforms;  // absent: every platform
};

// A member names a permission or a set of the same manifest ("default" is the default set), or,
// written "key:identifier", an entry of another manifest.
struct PermissionGroup {
  std::string identifier;
  std::string description;
  std::vector<std::string> members;
};

struct ServiceManifest {
  std::optional<PermissionGroup> defaultSet;
  std::map<std::string, Permission, std::less<>> permissions;
  std::map<std::string, PermissionGroup, std::less<>> sets;
  std::optional<nlohmann::json> globalScopeSchema;
};

// Manifests by permission key ("core:window", "updater", ...).
using ManifestTable = std::map<std::string, ServiceManifest, std::less<>>;

}  // namespace zora::acl
