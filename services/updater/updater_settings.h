#pragma once
// The updater's settings from the application configuration, and the warning printed at start
// for each endpoint that does not use https.

#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "support/url.h"

namespace zora::services::updater {

enum class InstallMode { BasicUi, Quiet, Passive };

// Read and kept as configured; installation on this platform does not use them.
struct WindowsSettings {
  std::optional<InstallMode> installMode;
  std::vector<std::string> installerArgs;
};

struct UpdaterSettings {
  std::vector<url::Url> endpoints;  // tried in this order
  std::string pubkey;               // base64 of a minisign public-key file
  bool dangerousInsecureTransportProtocol = false;
  std::optional<WindowsSettings> windows;
  // A PEM file trusted besides the built-in roots (test builds only).
  std::optional<std::string> extraRootCa;

  // Fails with the first problem: "missing field `pubkey`", a type or URL parser message, ...
  static std::expected<UpdaterSettings, std::string> parse(const nlohmann::json& settings);
};

// Two lines for each endpoint whose scheme is not https, unless the settings silence them.
std::string insecureEndpointWarnings(const UpdaterSettings& settings);

}  // namespace zora::services::updater
