#pragma once
// Where an installation puts the new version: the directory of the running executable, or the
// application bundle around it when the executable lies in a bundle's "Contents/MacOS".

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace zora::services::updater {

inline constexpr std::string_view kNoBundlePath =
    "Failed to determine updater package extract path.";

// The executable's parent directory, or two levels above it when that directory's path contains
// "Contents/MacOS". A path without such a parent (a root, an empty or a bare relative name) fails
// with kNoBundlePath.
std::expected<std::filesystem::path, std::string> bundlePathOf(
    const std::filesystem::path& executable);

}  // namespace zora::services::updater
