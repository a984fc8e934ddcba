#pragma once
// Scope values as the commands use them: converted from JSON to the service's own type once
// per scope id (or service key) and type, cached, and handed out as shared immutable lists.
// Not synchronised itself: the permission authority calls it under its lock.

#include <concepts>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "bridge/acl/resolved_grant.h"

namespace zora::acl {

template <typename T>
struct TypedScope {
  std::shared_ptr<const std::vector<T>> allow;
  std::shared_ptr<const std::vector<T>> deny;
};

// Turns one JSON scope value into the service's type, or says why it cannot.
template <typename Convert, typename T>
concept ScopeConversion =
    std::is_invocable_r_v<std::expected<T, std::string>, Convert&, const nlohmann::json&>;

class ScopeManager {
 public:
  // `grant` must outlive the manager.
  explicit ScopeManager(const ResolvedGrant& grant) : grant_(grant) {}

  // The union of the scopes of the entries that admitted a call; empty lists when none has one.
  template <typename T, typename Convert>
  requires ScopeConversion<Convert, T> std::expected<TypedScope<T>, std::string> commandScope(
      std::span<const GrantEntry> admitting, Convert&& convert);

  // The service-wide scope stored under a permission key; empty lists when there is none.
  template <typename T, typename Convert>
  requires ScopeConversion<Convert, T> std::expected<TypedScope<T>, std::string> globalScope(
      std::string_view key, Convert&& convert);

 private:
  using Erased = std::shared_ptr<const void>;
  template <typename T>
  using Shared = std::shared_ptr<const TypedScope<T>>;

  // A scope id missing from the table means the tables were not produced by one resolution.
  const ScopeValues& commandValues(std::uint64_t scopeId) const;

  template <typename T, typename Convert>
  static std::expected<std::shared_ptr<const std::vector<T>>, std::string> convertList(
      const std::vector<nlohmann::json>& values, Convert& convert);
  template <typename T, typename Convert>
  static std::expected<Shared<T>, std::string> convertValues(const ScopeValues& values,
                                                             Convert& convert);
  template <typename T, typename Key, typename Build>
  static std::expected<Shared<T>, std::string> cached(std::map<Key, Erased>& cache, Key key,
                                                      Build&& build);
  template <typename T>
  static TypedScope<T> empty();

  const ResolvedGrant& grant_;
  std::map<std::pair<std::uint64_t, std::type_index>, Erased> commandCache_;
  std::map<std::pair<std::string, std::type_index>, Erased> globalCache_;
};

template <typename T>
TypedScope<T> ScopeManager::empty() {
  static const auto none = std::make_shared<const std::vector<T>>();
  return {none, none};
}

template <typename T, typename Convert>
std::expected<std::shared_ptr<const std::vector<T>>, std::string> ScopeManager::convertList(
    const std::vector<nlohmann::json>& values, Convert& convert) {
  std::vector<T> converted;
  converted.reserve(values.size());
  for (const nlohmann::json& value : values) {
    std::expected<T, std::string> one = convert(value);
    if (!one) return std::unexpected("error deserializing scope: " + one.error());
    converted.push_back(std::move(*one));
  }
  return std::make_shared<const std::vector<T>>(std::move(converted));
}

template <typename T, typename Convert>
std::expected<ScopeManager::Shared<T>, std::string> ScopeManager::convertValues(
    const ScopeValues& values, Convert& convert) {
  auto allow = convertList<T>(values.allow, convert);
  if (!allow) return std::unexpected(allow.error());
  auto deny = convertList<T>(values.deny, convert);
  if (!deny) return std::unexpected(deny.error());
  return std::make_shared<const TypedScope<T>>(TypedScope<T>{*allow, *deny});
}

// Only a successful conversion fills the cache, so a failed one is tried again next time.
template <typename T, typename Key, typename Build>
std::expected<ScopeManager::Shared<T>, std::string> ScopeManager::cached(
    std::map<Key, Erased>& cache, Key key, Build&& build) {
  if (auto hit = cache.find(key); hit != cache.end()) {
    return std::static_pointer_cast<const TypedScope<T>>(hit->second);
  }
  std::expected<Shared<T>, std::string> built = build();
  if (built) cache.emplace(std::move(key), *built);
  return built;
}

template <typename T, typename Convert>
requires ScopeConversion<Convert, T> std::expected<TypedScope<T>, std::string>
ScopeManager::commandScope(std::span<const GrantEntry> admitting, Convert&& convert) {
  std::vector<Shared<T>> parts;
  for (const GrantEntry& entry : admitting) {
    if (!entry.scopeId) continue;
    auto part = cached<T>(commandCache_, std::pair{*entry.scopeId, std::type_index(typeid(T))},
                          [&] { return convertValues<T>(commandValues(*entry.scopeId), convert); });
    if (!part) return std::unexpected(part.error());
    parts.push_back(std::move(*part));
  }
  if (parts.empty()) return empty<T>();
  if (parts.size() == 1) return *parts.front();
  auto allow = std::make_shared<std::vector<T>>();
  auto deny = std::make_shared<std::vector<T>>();
  for (const Shared<T>& part : parts) {
    allow->insert(allow->end(), part->allow->begin(), part->allow->end());
    deny->insert(deny->end(), part->deny->begin(), part->deny->end());
  }
  return TypedScope<T>{std::move(allow), std::move(deny)};
}

template <typename T, typename Convert>
requires ScopeConversion<Convert, T> std::expected<TypedScope<T>, std::string>
ScopeManager::globalScope(std::string_view key, Convert&& convert) {
  auto values = grant_.globalScopes.find(key);
  if (values == grant_.globalScopes.end()) return empty<T>();
  auto scope = cached<T>(globalCache_, std::pair{std::string(key), std::type_index(typeid(T))},
                         [&] { return convertValues<T>(values->second, convert); });
  if (!scope) return std::unexpected(scope.error());
  return **scope;
}

}  // namespace zora::acl
