#pragma once
// Writes archive entries beneath one directory and never through a symbolic link: each path is
// opened component by component from the directory's descriptor with links refused, so a link
// that an earlier entry made cannot carry a later entry out of the directory.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/tar_extract.h"
#include "support/unique_fd.h"

namespace zora {

class DirectoryWriter final : public tar::ExtractTarget {
 public:
  // Opens `root`, which must be an existing directory and not a link. Fails with the system's
  // message.
  static std::expected<std::unique_ptr<DirectoryWriter>, std::string> open(
      const std::filesystem::path& root);

  // Directories get exactly `permissions`; one that lacks the owner's read, write or search bit
  // gets it only in finish(), so that the entries inside it can still be written.
  std::expected<void, std::string> makeDirectory(std::string_view path,
                                                 std::uint32_t permissions) override;
  // Files get the entry's permissions and modification time; whatever was at the path before is
  // replaced, a directory excepted.
  std::expected<void, std::string> writeFile(const tar::FileEntry& entry,
                                             tar::FileContents& contents) override;
  // Replaces whatever was at the path, a directory excepted.
  std::expected<void, std::string> makeSymlink(std::string_view path,
                                               std::string_view target) override;
  std::expected<void, std::string> finish() override;

 private:
  explicit DirectoryWriter(UniqueFd root) : root_(std::move(root)) {}

  // The descriptor of the directory that holds `path` (created when missing), and the name of
  // `path` within it. The descriptor stays valid until the next call.
  std::expected<std::pair<int, std::string_view>, std::string> parentOf(std::string_view path);
  // Opens the directory `path`, made when missing; failures name `entry`, the entry being
  // written.
  std::expected<int, std::string> openDirectory(std::string_view path, std::string_view entry);
  std::expected<void, std::string> setPermissions(std::string_view path, std::uint32_t permissions);

  UniqueFd root_;
  // The last directory opened: entries usually come grouped by folder.
  std::string cachedPath_;
  UniqueFd cached_;
  // Directories whose final permissions wait for finish().
  std::vector<std::pair<std::string, std::uint32_t>> deferred_;
};

}  // namespace zora
