#pragma once
// Small helpers to build and read file trees in a test's temporary directory.

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>

#include "tests/unit/support/minisign_peer.h"

namespace zora::testing {

// Writes `contents` to `path`, making the folders above it.
inline void writeFile(const std::filesystem::path& path, std::string_view contents) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << contents;
}

// The names directly inside `folder`.
inline std::set<std::string> namesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

}  // namespace zora::testing
