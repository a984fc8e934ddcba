#pragma once
// The permission authority of one application: admits calls, explains refusals and hands out
// the scopes of admitted calls. Tables, manifests and scope caches sit behind one mutex, held
// only while admission, a refusal text or a scope is computed; scopes handed out are immutable
// and used without it.

#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/acl/origin.h"
#include "bridge/acl/resolved_grant.h"
#include "bridge/acl/scope_manager.h"

namespace zora::acl {

class Authority {
 public:
  explicit Authority(PermissionData data);
  Authority(const Authority&) = delete;
  Authority& operator=(const Authority&) = delete;

  // The entries that admit the call (never an empty list), or nothing.
  std::optional<std::vector<GrantEntry>> admit(std::string_view commandKey,
                                               std::string_view windowLabel,
                                               std::string_view webviewLabel,
                                               const Origin& origin) const;

  // Why the call is refused; `service` as written in the command, or the application's key.
  std::string refusalText(std::string_view service, std::string_view command,
                          std::string_view windowLabel, std::string_view webviewLabel,
                          const Origin& origin) const;

  // Whether the application declares a manifest of its own commands.
  bool hasAppManifest() const;

  // Fails with "error deserializing scope: {reason}"; a failure is not cached.
  template <typename T, typename Convert>
  requires ScopeConversion<Convert, T> std::expected<TypedScope<T>, std::string> commandScope(
      std::span<const GrantEntry> admitting, Convert&& convert)
  const {
    std::scoped_lock lock(mutex_);
    return scopes_.commandScope<T>(admitting, convert);
  }

  // The scope of a permission key ("shell"), or of the application's key for its commands.
  template <typename T, typename Convert>
  requires ScopeConversion<Convert, T> std::expected<TypedScope<T>, std::string> globalScope(
      std::string_view key, Convert&& convert)
  const {
    std::scoped_lock lock(mutex_);
    return scopes_.globalScope<T>(key, convert);
  }

 private:
  mutable std::mutex mutex_;
  const PermissionData data_;
  mutable ScopeManager scopes_;
};

}  // namespace zora::acl
