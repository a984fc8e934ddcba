#pragma once
// Downloading an update's package into memory, with a progress message per network chunk, and
// verifying its minisign signature against the configured public key.

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "services/updater/update.h"
#include "services/updater/update_request.h"

namespace zora::services::updater {

// The page's options of one download; each given one replaces what the check passed on.
struct DownloadOptions {
  std::optional<HeaderPairs> headers;
  std::optional<std::chrono::milliseconds> timeout;
};

// Receives {"event":"Started","data":{"contentLength":n|null}}, {"event":"Progress",
// "data":{"chunkLength":n}} per chunk, and {"event":"Finished"} once the body has ended.
using ProgressSink = std::function<void(const nlohmann::ordered_json&)>;

// The package bytes once their signature verifies. Nothing is sent to `progress` when the
// request fails or the status is not 2xx; a verification failure comes after "Finished".
std::expected<std::vector<std::uint8_t>, std::string> downloadVerifiedPackage(
    const UpdateData& update, const DownloadOptions& options, const ProgressSink& progress,
    const RequestContext& context);

}  // namespace zora::services::updater
