#pragma once
// The installation of a verified update package over the application bundle: unpack it into a
// fresh working directory, then put it in the bundle's place without ever leaving the bundle
// path without a complete bundle when the system can swap the two, and never losing the previous
// bundle when it cannot. The file system and the elevated runner are seams for tests.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>

#include "services/updater/elevated_move.h"
#include "services/updater/install_file_system.h"

namespace zora::services::updater {

inline constexpr std::string_view kBackupPrefix = "updater_current_app";
inline constexpr std::string_view kExtractionPrefix = "updater_updated_app";
inline constexpr std::string_view kMoveFailed = "Failed to move the new app into place";

struct InstallSeams {
  InstallFileSystem& files;
  ElevatedRunner& elevated;
  std::filesystem::path temp;  // where the working directories are made
  std::stop_token stop;        // set when the application ends
};

// Replaces the bundle at `bundle` with the package's contents (its top-level directory dropped).
// Fails with the reader's, the writer's or the system's message, or kMoveFailed when the
// elevated move fails; the bundle path then still holds the previous bundle.
std::expected<void, std::string> installWith(std::span<const std::uint8_t> package,
                                             const std::filesystem::path& bundle,
                                             const InstallSeams& seams);

}  // namespace zora::services::updater
