#pragma once
// Application bundles for the installation tests: one on disk, or one as an update package, and
// a check that the bundle at a path is complete. A bundle is complete when its marker file names
// its version and it holds exactly that version's number of files.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "tests/unit/support/tar_gz_builder.h"
#include "tests/unit/support/temp_tree.h"

namespace zora::services::updater::testing {

namespace fs = std::filesystem;
using zora::testing::TarEntry;

struct BundleShape {
  std::string marker;  // the version's name, in Contents/marker
  int files = 0;       // files besides the marker
  std::size_t fileSize = 16;
};

inline const BundleShape kOldBundle{.marker = "old", .files = 4};
inline const BundleShape kNewBundle{.marker = "new", .files = 7};

inline constexpr const char* kMarkerPath = "Contents/marker";

// The bundle's files, relative to its root, with their contents: incompressible, so that a
// package's size follows its contents.
inline std::vector<std::pair<std::string, std::string>> bundleFiles(const BundleShape& shape) {
  std::vector<std::pair<std::string, std::string>> files{{kMarkerPath, shape.marker}};
  std::mt19937 generator(static_cast<unsigned>(std::hash<std::string>{}(shape.marker)));
  for (int i = 0; i < shape.files; ++i) {
    std::string contents(shape.fileSize, '\0');
    for (char& c : contents) c = static_cast<char>(generator());
    files.emplace_back(
        "Contents/Resources/" + std::to_string(i / 100) + "/file" + std::to_string(i),
        std::move(contents));
  }
  return files;
}

inline void writeBundle(const fs::path& bundle, const BundleShape& shape) {
  for (const auto& [path, contents] : bundleFiles(shape)) {
    zora::testing::writeFile(bundle / path, contents);
  }
  fs::create_symlink("Resources", bundle / "Contents/Current");
}

inline std::vector<TarEntry> bundleEntries(const std::string& top, const BundleShape& shape) {
  std::vector<TarEntry> entries{zora::testing::dirEntry(top + "/"),
                                zora::testing::dirEntry(top + "/Contents/")};
  for (const auto& [path, contents] : bundleFiles(shape)) {
    entries.push_back(zora::testing::fileEntry(top + "/" + path, contents));
  }
  entries.push_back(zora::testing::symlinkEntry(top + "/Contents/Current", "Resources"));
  return entries;
}

inline std::vector<std::uint8_t> bundlePackage(const std::string& top, const BundleShape& shape) {
  return zora::testing::tarGz(bundleEntries(top, shape));
}

// The marker of the complete bundle at `bundle` among `shapes`, else "missing" or "incomplete".
inline std::string bundleState(const fs::path& bundle, std::span<const BundleShape> shapes) {
  std::error_code error;
  if (!fs::is_directory(fs::symlink_status(bundle, error))) return "missing";
  const std::string marker = zora::testing::readFileText(bundle / kMarkerPath);
  int files = 0;
  for (fs::recursive_directory_iterator it(bundle, error), end; !error && it != end;
       it.increment(error)) {
    if (it->is_regular_file() && !it->is_symlink()) ++files;
  }
  for (const BundleShape& shape : shapes) {
    if (!error && marker == shape.marker && files == shape.files + 1) return shape.marker;
  }
  return "incomplete";
}

inline std::string bundleState(const fs::path& bundle) {
  const BundleShape shapes[] = {kOldBundle, kNewBundle};
  return bundleState(bundle, shapes);
}

}  // namespace zora::services::updater::testing
