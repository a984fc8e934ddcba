#pragma once
// One update check: the `Updater` built from the settings and the page's options, the manifest
// fetched from the endpoints in order, and the decision whether its version is newer.

#include <chrono>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/updater/platform_identity.h"
#include "services/updater/update.h"
#include "services/updater/update_request.h"
#include "services/updater/updater_settings.h"
#include "support/semver.h"
#include "support/url.h"

namespace zora::services::updater {

// The page's options of one check; all optional.
struct CheckOptions {
  std::optional<HeaderPairs> headers;
  std::optional<std::chrono::milliseconds> timeout;
  std::optional<std::string> proxy;
  std::optional<std::string> target;  // replaces both the {{target}} value and the platform key
};

// What the service holds for every check.
struct UpdaterDefaults {
  std::shared_ptr<const UpdaterSettings> settings;
  semver::Version currentVersion;
  UpdaterTarget target;
  std::filesystem::path executable;  // the running executable
};

// Built afresh for every check, then dropped.
struct Updater {
  std::vector<url::Url> endpoints;
  semver::Version currentVersion;
  std::string target;
  std::string platformKey;
  std::string arch;
  RequestOptions request;
  std::filesystem::path bundlePath;
  std::shared_ptr<const UpdaterSettings> settings;
};

// Applies the options in order; the first invalid header, an unparsable proxy, an empty endpoint
// list or an executable without a parent directory fails.
std::expected<Updater, std::string> buildUpdater(const UpdaterDefaults& defaults,
                                                 const CheckOptions& options);

// Asks the endpoints in order for a manifest and offers its update when its version is newer
// than the current one; nothing when it is not, or when an endpoint answers 204.
std::expected<std::optional<UpdateData>, std::string> checkForUpdate(const Updater& updater,
                                                                     const RequestContext& context);

}  // namespace zora::services::updater
