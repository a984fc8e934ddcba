#include "bridge/authority_gate.h"

namespace zora {

std::optional<AdmittingGrants> AuthorityGate::admit(std::string_view commandKey,
                                                    const CallSite& site) const {
  auto entries = authority_->admit(commandKey, site.windowLabel, site.webviewLabel, site.origin);
  if (!entries) return std::nullopt;
  return std::make_shared<const std::vector<acl::GrantEntry>>(std::move(*entries));
}

std::string AuthorityGate::refusalText(std::string_view service, std::string_view command,
                                       const CallSite& site) const {
  return authority_->refusalText(service, command, site.windowLabel, site.webviewLabel,
                                 site.origin);
}

}  // namespace zora
