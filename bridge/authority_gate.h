#pragma once
// The permission authority behind the dispatcher's command gate.

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "bridge/acl/authority.h"
#include "bridge/command_gate.h"

namespace zora {

class AuthorityGate final : public CommandGate {
 public:
  explicit AuthorityGate(std::shared_ptr<const acl::Authority> authority)
      : authority_(std::move(authority)) {}

  std::optional<AdmittingGrants> admit(std::string_view commandKey,
                                       const CallSite& site) const override;
  std::string refusalText(std::string_view service, std::string_view command,
                          const CallSite& site) const override;
  bool hasAppManifest() const override { return authority_->hasAppManifest(); }

  const acl::Authority* authority() const override { return authority_.get(); }

 private:
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const {
      return std::hash<std::string_view>{}(key);
    }
  };

  std::shared_ptr<const acl::Authority> authority_;
  // The permission data never changes, so a decision holds for every later call of the same
  // command from the same window, web view and origin: a page makes the same few calls again
  // and again, and each is decided once. Bounded: when full, it starts over.
  mutable std::mutex decidedMutex_;
  mutable std::unordered_map<std::string, std::optional<AdmittingGrants>, KeyHash, std::equal_to<>>
      decided_;
  mutable std::string key_;  // built under the mutex, reused between calls
};

}  // namespace zora
