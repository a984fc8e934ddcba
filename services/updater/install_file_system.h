#pragma once
// The file operations an installation makes, behind one interface so that tests can make any of
// them fail. Errors carry the system's code: the installation treats permission errors apart.

#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "support/tar_extract.h"

namespace zora::services::updater {

class InstallFileSystem {
 public:
  virtual ~InstallFileSystem() = default;
  // A fresh directory named `prefix` and 6 random letters and digits inside `parent`.
  virtual std::expected<std::filesystem::path, std::string> makeWorkingDirectory(
      const std::filesystem::path& parent, std::string_view prefix) = 0;
  // Writes archive entries beneath the existing directory `root`, never through a link.
  virtual std::expected<std::unique_ptr<tar::ExtractTarget>, std::string> entryWriter(
      const std::filesystem::path& root) = 0;
  virtual std::error_code rename(const std::filesystem::path& from,
                                 const std::filesystem::path& to) = 0;
  // Swaps the two paths in one step; fails when the system or the file system cannot.
  virtual std::error_code exchange(const std::filesystem::path& a,
                                   const std::filesystem::path& b) = 0;
  // Removes `path` with everything inside; nothing there is no error.
  virtual std::error_code removeAll(const std::filesystem::path& path) = 0;
};

// The real file system.
class SystemFileSystem final : public InstallFileSystem {
 public:
  std::expected<std::filesystem::path, std::string> makeWorkingDirectory(
      const std::filesystem::path& parent, std::string_view prefix) override;
  std::expected<std::unique_ptr<tar::ExtractTarget>, std::string> entryWriter(
      const std::filesystem::path& root) override;
  std::error_code rename(const std::filesystem::path& from,
                         const std::filesystem::path& to) override;
  std::error_code exchange(const std::filesystem::path& a, const std::filesystem::path& b) override;
  std::error_code removeAll(const std::filesystem::path& path) override;
};

}  // namespace zora::services::updater
