/*
 * Turns service declarations into permission manifests. Every command yields an allow and a deny
 * permission, then the default set is put together, and the optional schema text is parsed last.
 * The permissions and the default set's members get their names from the same identifier
 * functions, which is what makes the members resolvable later. Contradictions end in a panic, not
 * in an error value.
 */
#include "bridge/acl/manifest_declaration.h"

#include <fmt/format.h>

#include <algorithm>

#include "support/panic.h"

namespace zora::acl {
namespace {

// With the prefix "allow-", the command "set_title" becomes "allow-set-title".
std::string identifierFor(std::string_view prefix, std::string_view command) {
  std::string identifier(prefix);
  std::ranges::replace_copy(command, std::back_inserter(identifier), '_', '-');
  return identifier;
}

// Only the identifier is hyphenated. The command list keeps the declared spelling, because grants
// are found by comparing it with the command name.
Permission commandPermission(std::string_view command, bool allow) {
  Permission permission;
  permission.identifier = allow ? allowIdentifier(command) : denyIdentifier(command);
  permission.description = fmt::format("{} the {} command without any pre-configured scope.",
                                       allow ? "Enables" : "Denies", command);
  (allow ? permission.allowCommands : permission.denyCommands).emplace_back(command);
  return permission;
}

bool declares(const ServiceManifestDeclaration& declaration, std::string_view command) {
  return std::ranges::find(declaration.commands, command) != declaration.commands.end();
}

// Without default commands or includes there is no default set at all, not an empty one, so
// expanding this service's "default" fails as an unknown permission.
std::optional<PermissionGroup> defaultSetOf(const ServiceManifestDeclaration& declaration) {
  if (declaration.defaultCommands.empty() && declaration.defaultIncludes.empty()) {
    return std::nullopt;
  }
  PermissionGroup set{std::string(kDefaultSetIdentifier),
                      fmt::format("Default permissions of {}.", declaration.key),
                      {declaration.defaultIncludes.begin(), declaration.defaultIncludes.end()}};
  for (std::string_view command : declaration.defaultCommands) {
    // Unchecked, the set could name an allow permission that the manifest lacks, and the mistake
    // would only surface when the set is expanded.
    if (!declares(declaration, command)) {
      panic(fmt::format("`{}`: default command `{}` is not declared", declaration.key, command));
    }
    set.members.push_back(allowIdentifier(command));
  }
  return set;
}

}  // namespace

std::string allowIdentifier(std::string_view command) {
  return identifierFor("allow-", command);
}

std::string denyIdentifier(std::string_view command) {
  return identifierFor("deny-", command);
}

ServiceManifest deriveManifest(const ServiceManifestDeclaration& declaration) {
  ServiceManifest manifest;
  for (std::string_view command : declaration.commands) {
    for (bool allow : {true, false}) {
      Permission permission = commandPermission(command, allow);
      // The key is copied out first because the permission itself is moved in the same emplace
      // call.
      std::string identifier = permission.identifier;
      // Uniqueness is judged by identifier, so "set_title" and "set-title" collide as well: both
      // give "allow-set-title".
      if (!manifest.permissions.emplace(std::move(identifier), std::move(permission)).second) {
        panic(fmt::format("`{}`: command `{}` is declared twice", declaration.key, command));
      }
    }
  }
  manifest.defaultSet = defaultSetOf(declaration);
  if (!declaration.globalScopeSchema.empty()) {
    // With exceptions turned off, malformed text comes back as a discarded value, which has to be
    // checked before the schema is kept.
    manifest.globalScopeSchema = nlohmann::json::parse(declaration.globalScopeSchema, nullptr,
                                                       /*allow_exceptions=*/false);
    if (manifest.globalScopeSchema->is_discarded()) {
      panic(fmt::format("`{}`: the global scope schema is not JSON", declaration.key));
    }
  }
  return manifest;
}

ManifestTable deriveManifests(std::span<const ServiceManifestDeclaration> declarations) {
  ManifestTable manifests;
  for (const ServiceManifestDeclaration& declaration : declarations) {
    if (!manifests.emplace(std::string(declaration.key), deriveManifest(declaration)).second) {
      panic(fmt::format("manifest `{}` is declared twice", declaration.key));
    }
  }
  return manifests;
}

}  // namespace zora::acl
