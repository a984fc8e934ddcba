/*
 * Resolves a reference to the permissions behind it by walking sets depth first. A lookup either
 * records a permission or opens a set, whose members each go back through the same lookup,
 * possibly in another manifest. The first error ends the walk and is passed up unchanged, and what
 * was gathered until then is dropped. The results point into the manifest table, which must
 * outlive them.
 */
#include "bridge/acl/permission_expansion.h"

#include <fmt/format.h>

#include <algorithm>

namespace zora::acl {
namespace {

struct Reference {
  std::string_view key;
  std::string_view identifier;
};

// The key may itself hold colons ("core:window"), the identifier never does.
std::expected<Reference, std::string> splitReference(std::string_view reference) {
  // Splitting at the last colon turns "core:window:allow-center" into "core:window" and
  // "allow-center". Inputs such as "x", ":x" and "x:" are refused, so neither part is ever empty.
  auto colon = reference.rfind(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == reference.size()) {
    return std::unexpected(
        fmt::format("permission reference `{}` is not key:identifier", reference));
  }
  return Reference{reference.substr(0, colon), reference.substr(colon + 1)};
}

class Expander {
 public:
  explicit Expander(const ManifestTable& manifests) : manifests_(manifests) {}

  std::expected<void, std::string> expand(Reference reference) {
    auto manifest = manifests_.find(reference.key);
    if (manifest == manifests_.end()) {
      return std::unexpected(fmt::format("unknown permission key `{}`", reference.key));
    }
    const ServiceManifest& found = manifest->second;
    // "default" goes straight to the set lookup, so a permission of that name is not considered.
    // For other names a permission wins over a set with the same identifier.
    if (reference.identifier != kDefaultSetIdentifier) {
      if (auto permission = found.permissions.find(reference.identifier);
          permission != found.permissions.end()) {
        // The key is taken from the table and not from the reference, whose text may belong to the
        // caller and be gone before the result is used.
        expanded_.push_back({manifest->first, &permission->second});
        return {};
      }
    }
    const PermissionGroup* set = findSet(found, reference.identifier);
    if (!set) {
      return std::unexpected(
          fmt::format("unknown permission `{}:{}`", reference.key, reference.identifier));
    }
    return expandSet(manifest->first, *set);
  }

  // Callable only on an expiring Expander, since it moves the list out.
  std::vector<ExpandedPermission> take() && { return std::move(expanded_); }

 private:
  static const PermissionGroup* findSet(const ServiceManifest& manifest,
                                        std::string_view identifier) {
    if (identifier == kDefaultSetIdentifier) {
      return manifest.defaultSet ? &*manifest.defaultSet : nullptr;
    }
    auto set = manifest.sets.find(identifier);
    return set == manifest.sets.end() ? nullptr : &set->second;
  }

  std::expected<void, std::string> expandSet(std::string_view key, const PermissionGroup& set) {
    // The key is part of the name because sets of different manifests share identifiers:
    // "core:default" may include "core:app:default" without being a cycle.
    std::string name = fmt::format("{}:{}", key, set.identifier);
    if (std::ranges::find(open_, name) != open_.end()) {
      return std::unexpected(fmt::format("permission set `{}` contains itself", name));
    }
    open_.push_back(std::move(name));
    for (const std::string& member : set.members) {
      // An early return leaves this set on open_, so an Expander must not be used again after a
      // failure.
      if (auto step = expandMember(key, member); !step) return step;
    }
    // Only sets still being expanded count as a cycle; once closed, a set may be reached again
    // through another parent.
    open_.pop_back();
    return {};
  }

  // A member without a colon names an entry of the set's own manifest.
  std::expected<void, std::string> expandMember(std::string_view key, std::string_view member) {
    if (member.find(':') == std::string_view::npos) return expand({key, member});
    auto reference = splitReference(member);
    if (!reference) return std::unexpected(reference.error());
    return expand(*reference);
  }

  const ManifestTable& manifests_;
  std::vector<std::string> open_;  // sets being expanded, to catch a set that contains itself
  std::vector<ExpandedPermission> expanded_;
};

}  // namespace

std::expected<std::vector<ExpandedPermission>, std::string> expandReference(
    const ManifestTable& manifests, std::string_view reference) {
  auto parts = splitReference(reference);
  if (!parts) return std::unexpected(parts.error());
  Expander expander(manifests);
  if (auto done = expander.expand(*parts); !done) return std::unexpected(done.error());
  return std::move(expander).take();
}

}  // namespace zora::acl
