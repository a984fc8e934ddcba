/*
 * Flattens capabilities into per-command grant entries. resolveGrant feeds the capabilities in
 * order to one Resolver, whose public add filters by platform, builds the contexts and expands the
 * permission references, and whose private add writes the tables. A permission that names commands
 * yields entries in the allowed and denied tables; one that names none can only contribute a
 * global scope. The first error ends the resolution, and the partly filled tables are discarded
 * with the Resolver.
 */
#include "bridge/acl/resolution.h"

#include <fmt/format.h>

#include <algorithm>

#include "bridge/acl/command_key.h"
#include "bridge/acl/permission_expansion.h"

namespace zora::acl {
namespace {

// An absent list means every platform, but a present, empty list matches none.
bool availableOn(const std::optional<std::vector<TargetPlatform>>& platforms,
                 TargetPlatform target) {
  return !platforms || std::ranges::find(*platforms, target) != platforms->end();
}

// The capability's contexts in entry order: local first, then each remote pattern.
std::expected<std::vector<GrantContext>, std::string> contextsOf(const Capability& capability) {
  std::vector<GrantContext> contexts;
  if (capability.local) contexts.push_back(GrantContext{});
  for (const std::string& text : capability.remoteUrls) {
    auto pattern = url::UrlPattern::create(text);
    if (!pattern) {
      return std::unexpected(fmt::format("capability `{}`: invalid remote URL pattern `{}`: {}",
                                         capability.identifier, text, pattern.error()));
    }
    // The compiled pattern is shared, so copying the context into many entries does not copy the
    // pattern.
    contexts.push_back(
        {std::make_shared<const RemoteUrlPattern>(RemoteUrlPattern{text, std::move(*pattern)})});
  }
  return contexts;
}

LabelPatterns labelPatterns(const std::vector<std::string>& texts) {
  return LabelPatterns(texts.begin(), texts.end());
}

class Resolver {
 public:
  explicit Resolver(TargetPlatform target) : target_(target) {}

  std::expected<void, std::string> add(const Capability& capability,
                                       const ManifestTable& manifests) {
    // This check comes first, so a bad URL pattern or an unresolvable reference in a capability
    // for another platform is not reported.
    if (!availableOn(capability.platforms, target_)) return {};
    auto contexts = contextsOf(capability);
    if (!contexts) return std::unexpected(contexts.error());
    for (const std::string& reference : capability.permissions) {
      auto expanded = expandReference(manifests, reference);
      if (!expanded) {
        return std::unexpected(
            fmt::format("capability `{}`: {}", capability.identifier, expanded.error()));
      }
      for (const ExpandedPermission& each : *expanded) add(capability, *contexts, each);
    }
    return {};
  }

  ResolvedGrant take() && { return std::move(grant_); }

 private:
  void add(const Capability& capability, const std::vector<GrantContext>& contexts,
           const ExpandedPermission& expanded) {
    const Permission& permission = *expanded.permission;
    if (!availableOn(permission.platforms, target_)) return;
    if (permission.allowCommands.empty() && permission.denyCommands.empty()) {
      if (permission.scope) appendGlobalScope(expanded.key, *permission.scope);
      return;
    }
    std::optional<std::uint64_t> scopeId;
    // One id serves all entries of this permission. With a local context, two remote URLs and two
    // allowed commands, two keys gain three entries each, all six carrying the same id. The same
    // permission reached again gets a new id and its own copy of the values.
    if (permission.scope) {
      scopeId = nextScopeId_++;
      grant_.commandScopes.emplace(*scopeId, *permission.scope);
    }
    auto source = std::make_shared<const GrantSource>(
        GrantSource{{capability.identifier, permission.identifier},
                    labelPatterns(capability.windows),
                    labelPatterns(capability.webviews)});
    std::vector<GrantEntry> perContext;
    for (const GrantContext& context : contexts) perContext.push_back({context, source, scopeId});
    std::string_view service = serviceNameOf(expanded.key);
    appendEntries(grant_.allowed, service, permission.allowCommands, perContext);
    appendEntries(grant_.denied, service, permission.denyCommands, perContext);
  }

  static void appendEntries(CommandTable& table, std::string_view service,
                            const std::vector<std::string>& commands,
                            const std::vector<GrantEntry>& perContext) {
    for (const std::string& command : commands) {
      // Indexing creates the key on first use, even when there are no contexts to append; later
      // references append behind the earlier entries.
      auto& entries = table[commandKey(service, command)];
      entries.insert(entries.end(), perContext.begin(), perContext.end());
    }
  }

  void appendGlobalScope(std::string_view key, const ScopeValues& values) {
    // try_emplace leaves an existing scope in place, so repeated references accumulate: allow
    // lists [a] and then [a, b] become [a, a, b].
    auto [scope, _] = grant_.globalScopes.try_emplace(std::string(key));
    scope->second.allow.insert(scope->second.allow.end(), values.allow.begin(), values.allow.end());
    scope->second.deny.insert(scope->second.deny.end(), values.deny.begin(), values.deny.end());
  }

  TargetPlatform target_;
  std::uint64_t nextScopeId_ = 0;
  ResolvedGrant grant_;
};

}  // namespace

std::expected<ResolvedGrant, std::string> resolveGrant(std::span<const Capability> capabilities,
                                                       const ManifestTable& manifests,
                                                       TargetPlatform target) {
  Resolver resolver(target);
  for (const Capability& capability : capabilities) {
    if (auto added = resolver.add(capability, manifests); !added) {
      return std::unexpected(added.error());
    }
  }
  // take moves the tables out, so the resolver is spent afterwards.
  return std::move(resolver).take();
}

}  // namespace zora::acl
