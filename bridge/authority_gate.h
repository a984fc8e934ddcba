#pragma once
// The permission authority behind the dispatcher's command gate.

#include <memory>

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
  std::shared_ptr<const acl::Authority> authority_;
};

}  // namespace zora
