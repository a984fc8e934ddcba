#include "services/updater/bundle_path.h"

namespace zora::services::updater {
namespace {

namespace fs = std::filesystem;

// The path without its last component, when it has one to drop and something is left.
std::optional<fs::path> parentOf(const fs::path& path) {
  if (!path.has_relative_path()) return std::nullopt;
  fs::path parent = path.parent_path();
  if (parent.empty()) return std::nullopt;
  return parent;
}

}  // namespace

std::expected<fs::path, std::string> bundlePathOf(const fs::path& executable) {
  std::optional<fs::path> directory = parentOf(executable);
  if (directory && directory->string().find("Contents/MacOS") != std::string::npos) {
    directory = parentOf(*directory);
    if (directory) directory = parentOf(*directory);
  }
  if (!directory) return std::unexpected(std::string(kNoBundlePath));
  return *directory;
}

}  // namespace zora::services::updater
