#include "services/updater/install_steps.h"

#include <fmt/format.h>

#include <array>

#include "support/log.h"
#include "support/program_run.h"

namespace zora::services::updater {
namespace {

namespace fs = std::filesystem;

// The name of the previous bundle inside the backup directory.
constexpr std::string_view kBackupName = "current_app";

// The working directories of one installation. Whatever of them still exists is removed at the
// end, unless the backup holds the only copy of the previous bundle.
class WorkingDirectories {
 public:
  explicit WorkingDirectories(InstallFileSystem& files) : files_(files) {}
  ~WorkingDirectories() {
    if (!keepBackup) remove(backup);
    remove(extraction);
  }
  WorkingDirectories(const WorkingDirectories&) = delete;
  WorkingDirectories& operator=(const WorkingDirectories&) = delete;

  fs::path backup;
  fs::path extraction;
  bool keepBackup = false;

 private:
  void remove(const fs::path& directory) {
    if (directory.empty()) return;
    if (const std::error_code error = files_.removeAll(directory)) {
      log::warn(log::kUpdaterTarget,
                fmt::format("could not remove {}: {}", directory.string(), error.message()));
    }
  }

  InstallFileSystem& files_;
};

bool isPermissionError(const std::error_code& error) {
  return error == std::errc::permission_denied || error == std::errc::operation_not_permitted;
}

std::expected<void, std::string> unpack(std::span<const std::uint8_t> package,
                                        const fs::path& extraction, InstallFileSystem& files) {
  auto writer = files.entryWriter(extraction);
  if (!writer) return std::unexpected(writer.error());
  // The package's top-level directory becomes the extraction directory, whatever its name.
  return tar::extractTarGz(package, **writer, 1);
}

std::expected<void, std::string> moveElevated(const fs::path& bundle, const fs::path& extraction,
                                              const InstallSeams& seams) {
  log::debug(log::kUpdaterTarget, "app installation needs admin privileges");
  auto aside = elevatedAsidePath(bundle);
  if (!aside) {
    log::debug(log::kUpdaterTarget, "no name for the previous app: " + aside.error());
    return std::unexpected(std::string(kMoveFailed));
  }
  auto moved = seams.elevated.run(elevatedMoveCommand(bundle, extraction, *aside), seams.stop);
  if (moved) return {};
  log::debug(log::kUpdaterTarget, "elevated move failed: " + moved.error());
  std::error_code ignored;
  if (fs::symlink_status(*aside, ignored).type() != fs::file_type::not_found) {
    log::error(
        log::kUpdaterTarget,
        fmt::format("the previous app could not be put back and is kept at {}", aside->string()));
  }
  return std::unexpected(std::string(kMoveFailed));
}

// Puts the previous bundle back after the new one could not take its place.
void restore(const fs::path& aside, const fs::path& bundle, WorkingDirectories& directories,
             InstallFileSystem& files) {
  if (const std::error_code error = files.rename(aside, bundle)) {
    directories.keepBackup = true;
    log::error(log::kUpdaterTarget,
               fmt::format("the previous app could not be put back and is kept at {}: {}",
                           aside.string(), error.message()));
  }
}

// Move aside, clear the bundle path, move in: the bundle path is empty in between, and the
// previous bundle goes back when the new one cannot take its place.
std::expected<void, std::string> moveInSteps(const fs::path& bundle,
                                             WorkingDirectories& directories,
                                             const InstallSeams& seams) {
  const fs::path aside = directories.backup / kBackupName;
  if (const std::error_code error = seams.files.rename(bundle, aside)) {
    if (isPermissionError(error)) return moveElevated(bundle, directories.extraction, seams);
    return std::unexpected(error.message());
  }
  std::error_code error = seams.files.removeAll(bundle);
  if (!error) error = seams.files.rename(directories.extraction, bundle);
  if (!error) return {};
  restore(aside, bundle, directories, seams.files);
  return std::unexpected(error.message());
}

std::expected<void, std::string> putInPlace(const fs::path& bundle, WorkingDirectories& directories,
                                            const InstallSeams& seams) {
  // One atomic swap where the system offers it: the bundle path always holds a whole bundle, and
  // the previous one ends up in the extraction directory's place, removed with it.
  if (!seams.files.exchange(directories.extraction, bundle)) return {};
  return moveInSteps(bundle, directories, seams);
}

// Refreshes the bundle's modification time so the system notices the new version; whether
// `touch` works changes nothing.
void touch(const fs::path& bundle) {
  const std::array<std::string, 2> command{"touch", bundle.string()};
  [[maybe_unused]] auto ignored = runProgram(command);
}

// The bundle as an absolute path without a trailing separator, so that it names the folder
// itself and no shell command can read it as an option.
fs::path normalBundlePath(const fs::path& bundle) {
  std::error_code ignored;
  fs::path path = fs::absolute(bundle, ignored).lexically_normal();
  return path.has_filename() ? path : path.parent_path();
}

}  // namespace

std::expected<void, std::string> installWith(std::span<const std::uint8_t> package,
                                             const fs::path& bundlePath,
                                             const InstallSeams& seams) {
  const fs::path bundle = normalBundlePath(bundlePath);
  WorkingDirectories directories(seams.files);
  auto backup = seams.files.makeWorkingDirectory(seams.temp, kBackupPrefix);
  if (!backup) return std::unexpected(backup.error());
  directories.backup = *backup;
  auto extraction = seams.files.makeWorkingDirectory(seams.temp, kExtractionPrefix);
  if (!extraction) return std::unexpected(extraction.error());
  directories.extraction = *extraction;

  if (auto unpacked = unpack(package, directories.extraction, seams.files); !unpacked) {
    return unpacked;
  }
  if (auto placed = putInPlace(bundle, directories, seams); !placed) return placed;
  touch(bundle);
  return {};
}

}  // namespace zora::services::updater
