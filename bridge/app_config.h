#pragma once
// The compiled-in configuration records every service reads: identity, windows, security
// policy, front end, packaging and the per-service settings. The values are filled in by the
// application at start and never change afterwards.

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window_spec.h"

namespace zora {

struct AppIdentity {
  std::string name;
  std::string version;
  std::string authors;
  std::string description;
  std::string packageName;
};

struct IdentityConfig {
  std::string productName;
  std::string version;
  std::string identifier;
  std::optional<std::string> executableName;
};

// Directive name to its space-separated sources.
using CspDirectives = std::map<std::string, std::string>;

struct SecurityPolicy {
  CspDirectives contentSecurityPolicy;
  std::optional<CspDirectives> devContentSecurityPolicy;
  bool freezeObjectPrototype = false;
  std::vector<std::string> cspUnmodifiedDirectives;
  struct LocalFileScheme {
    bool enabled = false;
    std::vector<std::string> scope;
  } localFileScheme;
  std::string isolationPattern = "brownfield";
  std::vector<std::string> capabilityNames;
  std::optional<std::map<std::string, std::string>> responseHeaders;
};

struct FrontendConfig {
  std::string frontendUrl;
  std::string developmentUrl;
  std::optional<std::string> beforeDevCommand;
  std::optional<std::string> beforeBuildCommand;
};

struct PackagingConfig {
  std::vector<std::string> icons;
  std::vector<std::string> externalPrograms;
};

struct AppConfig {
  IdentityConfig identity;
  std::vector<platform::WindowSpec> windows;
  SecurityPolicy security;
  FrontendConfig frontend;
  PackagingConfig packaging;
  nlohmann::json services = nlohmann::json::object();
  bool globalApi = false;

  // The settings under a service's name; JSON null when the name is absent.
  const nlohmann::json& serviceSettings(std::string_view name) const;
};

}  // namespace zora
