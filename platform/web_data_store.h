#pragma once
// Where web views keep cookies, storage and caches from one run to the next: the application's
// own data and cache folders.

#include <compare>
#include <filesystem>
#include <optional>

#include "platform/base_directories.h"

namespace zora::platform {

struct WebDataStore {
  std::filesystem::path dataDirectory;
  std::filesystem::path cacheDirectory;
  auto operator<=>(const WebDataStore&) const = default;
};

// The application's data folder (AppData) and cache folder (AppCache); nullopt when the
// environment has neither home nor XDG folders to put them in.
std::optional<WebDataStore> applicationDataStore(const DirectoryEnvironment& env);

}  // namespace zora::platform
