#pragma once
// What a service declares about its permissions, once, next to its code: its permission key,
// every command it has and what its default set grants. The manifest is derived from it: an
// "allow-" and a "deny-" permission for every command, and the default set.

#include <span>
#include <string>
#include <string_view>

#include "bridge/acl/manifest.h"

namespace zora::acl {

struct ServiceManifestDeclaration {
  // "core:window", "updater", ...
  std::string_view key = {};
  // Every command of the service, granted or not.
  std::span<const std::string_view> commands = {};
  // The commands the default set allows, in member order.
  std::span<const std::string_view> defaultCommands = {};
  // Whole sets the default set takes in, such as "core:app:default".
  std::span<const std::string_view> defaultIncludes = {};
  // JSON Schema of the service-wide scope values; empty when the service has none.
  std::string_view globalScopeSchema = {};
};

// "allow-" or "deny-" followed by the command with its underscores written as hyphens.
std::string allowIdentifier(std::string_view command);
std::string denyIdentifier(std::string_view command);

// The default set's members are the included sets followed by the commands' allow
// permissions. A declaration that contradicts itself (a default command it does not declare,
// a command declared twice, a schema that is not JSON) is a programming error and panics.
ServiceManifest deriveManifest(const ServiceManifestDeclaration& declaration);

// One manifest per declaration, under its key; a key declared twice panics.
ManifestTable deriveManifests(std::span<const ServiceManifestDeclaration> declarations);

}  // namespace zora::acl
