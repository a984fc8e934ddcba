/*
 * Searches one manifest for everything that would grant a command: the default set, the named sets
 * and the single permissions. Sets are walked depth first through their members. One GrantSearch
 * serves all the top-level searches, which works because its stack of open sets is empty again
 * after each of them.
 */
#include "bridge/acl/associated_permissions.h"

#include <algorithm>

namespace zora::acl {
namespace {

class GrantSearch {
 public:
  GrantSearch(const ServiceManifest& manifest, std::string_view command)
      : manifest_(manifest), command_(command) {}

  bool permissionGrants(const Permission& permission) const {
    return std::ranges::find(permission.allowCommands, command_) != permission.allowCommands.end();
  }

  // A set met again while it is being examined adds nothing, so a cycle cannot recurse forever.
  bool setGrants(const PermissionGroup& set) {
    // If set a lists b, and b lists a and allow-x, then searching a opens a and b, finds a still
    // open and counts it as false, and lets allow-x decide.
    if (std::ranges::find(open_, set.identifier) != open_.end()) return false;
    open_.push_back(set.identifier);
    bool grants = std::ranges::any_of(
        set.members, [this](const std::string& member) { return memberGrants(member); });
    // Popping keeps just the current path on the stack, so a set reached through a second parent
    // can be examined again.
    open_.pop_back();
    return grants;
  }

 private:
  bool memberGrants(std::string_view member) {
    // The default set lives outside the two maps, so its name has to be handled before they are
    // searched.
    if (member == kDefaultSetIdentifier) {
      return manifest_.defaultSet && setGrants(*manifest_.defaultSet);
    }
    if (auto permission = manifest_.permissions.find(member);
        permission != manifest_.permissions.end()) {
      return permissionGrants(permission->second);
    }
    auto set = manifest_.sets.find(member);
    return set != manifest_.sets.end() && setGrants(set->second);
  }

  // The search owns none of this: the manifest and the command text must outlive it, and open_
  // views identifiers stored in the manifest's sets.
  const ServiceManifest& manifest_;
  std::string_view command_;
  std::vector<std::string_view> open_;
};

}  // namespace

std::vector<std::string> grantingIdentifiers(const ServiceManifest& manifest,
                                             std::string_view command) {
  GrantSearch search(manifest, command);
  std::vector<std::string> identifiers;
  if (manifest.defaultSet && search.setGrants(*manifest.defaultSet)) {
    identifiers.emplace_back(kDefaultSetIdentifier);
  }
  for (const auto& [identifier, set] : manifest.sets) {
    if (search.setGrants(set)) identifiers.push_back(identifier);
  }
  for (const auto& [identifier, permission] : manifest.permissions) {
    if (search.permissionGrants(permission)) identifiers.push_back(identifier);
  }
  // Each map is already ordered, but the groups were appended one after another, so the whole list
  // still needs sorting.
  std::ranges::sort(identifiers);
  return identifiers;
}

}  // namespace zora::acl
