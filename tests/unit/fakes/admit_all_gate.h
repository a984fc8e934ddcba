/*
 * Decides by the service part of the command key alone, and keeps the locality of the last caller
 * for the test to read.
 */
#pragma once
// A command gate for tests: admits every call, or refuses the services it is told to.

#include <set>
#include <string>

#include "bridge/command_gate.h"

namespace zora::testing {

class AdmitAllGate final : public CommandGate {
 public:
  explicit AdmitAllGate(std::set<std::string, std::less<>> refusedServices = {})
      : refused_(std::move(refusedServices)) {}

  std::optional<AdmittingGrants> admit(std::string_view key, const CallSite& site) const override {
    // Set before the refusal check, so refused calls update it as well; it is mutable because
    // admit is const.
    lastOriginLocal = site.origin.isLocal();
    // Refusing "app" stops "plugin:app|version". A plain name such as "my_command" has an empty
    // service.
    auto service = parseCommandName(key).service;
    if (refused_.contains(service)) return std::nullopt;
    return AdmittingGrants{};
  }
  std::string refusalText(std::string_view service, std::string_view command,
                          const CallSite& site) const override {
    return std::string(service) + "." + std::string(command) + " refused for " + site.origin.text();
  }
  bool hasAppManifest() const override { return false; }

  mutable bool lastOriginLocal = false;

 private:
  std::set<std::string, std::less<>> refused_;
};

}  // namespace zora::testing
