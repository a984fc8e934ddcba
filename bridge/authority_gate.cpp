/*
 * Decides whether a command may run, asking the authority once and then answering from a bounded
 * table. Refusal texts are not cached and need no lock.
 */
#include "bridge/authority_gate.h"

namespace zora {
namespace {

constexpr std::size_t kMaxDecided = 1024;

// Each part after its length, so that no command name (the page's text) can pass for a
// different split of command, labels and origin.
void appendPart(std::string& key, std::string_view part) {
  // The label "main" becomes "4:main".
  key.append(std::to_string(part.size())).push_back(':');
  key.append(part);
}

void buildKey(std::string& key, std::string_view commandKey, const CallSite& site) {
  key.clear();
  appendPart(key, commandKey);
  appendPart(key, site.windowLabel);
  appendPart(key, site.webviewLabel);
  // The tag keeps local and remote origins apart; the URL comes last and so needs no length.
  key.push_back(site.origin.isLocal() ? 'L' : 'R');
  key.append(site.origin.url);
}

}  // namespace

std::optional<AdmittingGrants> AuthorityGate::admit(std::string_view commandKey,
                                                    const CallSite& site) const {
  // Held to the end, because key_ must stay unchanged from the lookup to the emplace.
  std::scoped_lock lock(decidedMutex_);
  buildKey(key_, commandKey, site);
  if (auto found = decided_.find(std::string_view(key_)); found != decided_.end()) {
    // A remembered refusal is an empty optional, so it also returns here.
    return found->second;
  }
  std::optional<AdmittingGrants> decision;
  if (auto entries =
          authority_->admit(commandKey, site.windowLabel, site.webviewLabel, site.origin)) {
    decision = std::make_shared<const std::vector<acl::GrantEntry>>(std::move(*entries));
  }
  // Clearing before the insert keeps the table at 1024 decisions or fewer; grants already handed
  // out survive through their shared pointers.
  if (decided_.size() >= kMaxDecided) decided_.clear();
  decided_.emplace(key_, decision);
  return decision;
}

std::string AuthorityGate::refusalText(std::string_view service, std::string_view command,
                                       const CallSite& site) const {
  return authority_->refusalText(service, command, site.windowLabel, site.webviewLabel,
                                 site.origin);
}

}  // namespace zora
