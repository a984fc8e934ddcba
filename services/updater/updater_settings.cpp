/*
 * Reads the updater's configuration into UpdaterSettings and words the warnings for endpoints
 * without https. UpdaterSettings::parse goes field by field and stops at the first error, so a
 * caller never sees a half-filled record. The Windows block and the endpoint list have helpers of
 * their own. Of the top-level fields, only pubkey must be present.
 */
#include "services/updater/updater_settings.h"

#include <fmt/format.h>

#include <array>

#include "services/updater/record_fields.h"

namespace zora::services::updater {
namespace {

// Where a field has two spellings, the lookups below ask for it by the first.
constexpr FieldName kSettingsFields[] = {
    {"endpoints"},
    {"pubkey"},
    {"dangerousInsecureTransportProtocol", "dangerous-insecure-transport-protocol"},
    {"windows"},
    {"extraRootCa"},
};

constexpr FieldName kWindowsFields[] = {
    {"installMode", "install-mode"},
    {"installerArgs", "installer-args"},
};

// The error text in parseInstallMode repeats these names, so a new mode has to be added in both
// places.
constexpr std::array<std::pair<std::string_view, InstallMode>, 3> kInstallModes = {{
    {"basicUi", InstallMode::BasicUi},
    {"quiet", InstallMode::Quiet},
    {"passive", InstallMode::Passive},
}};

// The escape codes turn the word yellow on a terminal and then reset the colour.
constexpr std::string_view kWarningMarker = "[\x1b[33mWARNING\x1b[0m] ";

// Matches the exact spelling, case included: "quiet" is accepted and "Quiet" is an error.
std::expected<InstallMode, std::string> parseInstallMode(const std::string& text) {
  for (const auto& [name, mode] : kInstallModes) {
    if (name == text) return mode;
  }
  return std::unexpected(
      fmt::format("unknown variant `{}`, expected one of `basicUi`, `quiet`, `passive`", text));
}

std::expected<WindowsSettings, std::string> parseWindows(const nlohmann::json& value) {
  auto fields = RecordFields::read(value, kWindowsFields, {});
  if (!fields) return std::unexpected(fields.error());
  WindowsSettings windows;
  auto mode = fields->optional<std::string>("installMode");
  if (!mode) return std::unexpected(mode.error());
  // Without a mode, windows keeps the default that WindowsSettings gives it.
  if (*mode) {
    auto parsed = parseInstallMode(**mode);
    if (!parsed) return std::unexpected(parsed.error());
    windows.installMode = *parsed;
  }
  auto args = fields->optional<std::vector<std::string>>("installerArgs");
  if (!args) return std::unexpected(args.error());
  windows.installerArgs = std::move(args->value_or(std::vector<std::string>{}));
  return windows;
}

// Keeps the configured order, which is the order a check asks them in. One bad address fails the
// whole list.
std::expected<std::vector<url::Url>, std::string> parseEndpoints(
    const std::vector<std::string>& texts) {
  std::vector<url::Url> endpoints;
  for (const std::string& text : texts) {
    auto endpoint = url::Url::parse(text);
    if (!endpoint) return std::unexpected(endpoint.error());
    endpoints.push_back(std::move(*endpoint));
  }
  return endpoints;
}

}  // namespace

std::expected<UpdaterSettings, std::string> UpdaterSettings::parse(const nlohmann::json& settings) {
  auto fields = RecordFields::read(settings, kSettingsFields, {});
  if (!fields) return std::unexpected(fields.error());
  UpdaterSettings parsed;

  auto endpointTexts = fields->optional<std::vector<std::string>>("endpoints");
  if (!endpointTexts) return std::unexpected(endpointTexts.error());
  // A missing list is accepted as empty here; buildUpdater is what refuses it, once a check is
  // made.
  auto endpoints = parseEndpoints(endpointTexts->value_or(std::vector<std::string>{}));
  if (!endpoints) return std::unexpected(endpoints.error());
  parsed.endpoints = std::move(*endpoints);

  // Taken as text only. The key is first used when a downloaded package is verified.
  auto pubkey = fields->required<std::string>("pubkey");
  if (!pubkey) return std::unexpected(pubkey.error());
  parsed.pubkey = std::move(*pubkey);

  auto insecure = fields->optional<bool>("dangerousInsecureTransportProtocol");
  if (!insecure) return std::unexpected(insecure.error());
  parsed.dangerousInsecureTransportProtocol = insecure->value_or(false);

  // Uses find because the value is a nested record for parseWindows; an explicit null counts as
  // missing.
  if (const nlohmann::json* windows = fields->find("windows");
      windows != nullptr && !windows->is_null()) {
    auto windowsSettings = parseWindows(*windows);
    if (!windowsSettings) return std::unexpected(windowsSettings.error());
    parsed.windows = std::move(*windowsSettings);
  }

  auto extraRootCa = fields->optional<std::string>("extraRootCa");
  if (!extraRootCa) return std::unexpected(extraRootCa.error());
  // An empty path counts as not given, so requests carry no extra roots file.
  if (*extraRootCa && !(*extraRootCa)->empty()) parsed.extraRootCa = std::move(*extraRootCa);
  return parsed;
}

// Adds two lines for each endpoint whose scheme is not https, so one http address among three
// gives two lines. The result is empty when the insecure option is on. Printing is left to the
// caller.
std::string insecureEndpointWarnings(const UpdaterSettings& settings) {
  if (settings.dangerousInsecureTransportProtocol) return {};
  std::string warnings;
  for (const url::Url& endpoint : settings.endpoints) {
    if (endpoint.scheme() == "https") continue;
    warnings += fmt::format(
        "{}The updater endpoint \"{}\" doesn't use `https` protocol. This is allowed in "
        "development but will fail in release builds.\n",
        kWarningMarker, endpoint.href());
    warnings += fmt::format(
        "{}if this is a desired behavior, you can enable `dangerousInsecureTransportProtocol` in "
        "the plugin configuration\n",
        kWarningMarker);
  }
  return warnings;
}

}  // namespace zora::services::updater
