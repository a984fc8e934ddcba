#pragma once
// The native objects the updater hands to the page by resource id: an offered `Update`, as the
// check found it, and a `DownloadedPackage` whose signature has been verified.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "services/core/resource_registry.h"
#include "services/updater/updater_settings.h"
#include "support/http_client.h"
#include "support/rfc3339.h"

namespace zora::services::updater {

// How the updater's requests are made; a check's options are inherited by the downloads of the
// update it offers.
struct RequestOptions {
  http::Headers headers;
  std::optional<std::chrono::milliseconds> timeout;
  std::optional<std::string> proxy;
};

struct UpdateData {
  std::string currentVersion;
  std::string version;  // canonical, without leading "v"
  std::optional<rfc3339::DateTime> date;
  std::optional<std::string> body;
  std::string downloadUrl;
  std::string signature;  // base64 of the minisign signature file
  nlohmann::json rawJson;
  RequestOptions request;  // the check's headers (without its Accept), proxy and timeout
  std::filesystem::path bundlePath;
  std::shared_ptr<const UpdaterSettings> settings;
};

class Update final : public Resource {
 public:
  explicit Update(UpdateData data) : data_(std::move(data)) {}
  // Never changes once registered; a download works on a copy.
  const UpdateData& data() const { return data_; }

 private:
  const UpdateData data_;
};

class DownloadedPackage final : public Resource {
 public:
  explicit DownloadedPackage(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  std::span<const std::uint8_t> bytes() const { return bytes_; }

 private:
  const std::vector<std::uint8_t> bytes_;
};

}  // namespace zora::services::updater
