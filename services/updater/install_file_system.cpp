/*
 * Carries out the installation's file operations on the real disk. Failed renames, exchanges and
 * removals come back as error codes, not exceptions, while the working directory and the entry
 * writer report failures as text. Removal makes a second attempt after restoring the owner's
 * access to folders.
 */
#include "services/updater/install_file_system.h"

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>

#include "support/directory_writer.h"
#include "support/unique_directory.h"

namespace zora::services::updater {
namespace {

// Must be called directly after the failed call, before another one can overwrite `errno`.
std::error_code lastError() {
  return {errno, std::system_category()};
}

// Adds the owner's read, write and search bits and keeps the others. `nofollow` keeps a link's
// target unchanged. Errors are dropped because the second removal reports whatever still fails.
void openUp(const std::filesystem::path& folder) {
  std::error_code ignored;
  std::filesystem::permissions(
      folder, std::filesystem::perms::owner_all,
      std::filesystem::perm_options::add | std::filesystem::perm_options::nofollow, ignored);
}

}  // namespace

std::expected<std::filesystem::path, std::string> SystemFileSystem::makeWorkingDirectory(
    const std::filesystem::path& parent, std::string_view prefix) {
  return makeUniqueDirectory(parent, prefix);
}

std::expected<std::unique_ptr<tar::ExtractTarget>, std::string> SystemFileSystem::entryWriter(
    const std::filesystem::path& root) {
  auto writer = DirectoryWriter::open(root);
  if (!writer) return std::unexpected(writer.error());
  return std::unique_ptr<tar::ExtractTarget>(std::move(*writer));
}

std::error_code SystemFileSystem::rename(const std::filesystem::path& from,
                                         const std::filesystem::path& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? std::error_code{} : lastError();
}

// Both paths must exist. On a platform without a swap call, ENOSYS is returned through the same
// path as a system failure.
std::error_code SystemFileSystem::exchange(const std::filesystem::path& a,
                                           const std::filesystem::path& b) {
#if defined(__linux__)
  const int swapped = ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
#elif defined(__APPLE__)
  const int swapped = ::renamex_np(a.c_str(), b.c_str(), RENAME_SWAP);
#else
  errno = ENOSYS;
  const int swapped = -1;
#endif
  return swapped == 0 ? std::error_code{} : lastError();
}

std::error_code SystemFileSystem::removeAll(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::remove_all(path, error);
  // Success and errors other than denied access return here, since changing folder modes would not
  // help with them.
  if (error != std::errc::permission_denied) return error;
  // A folder without its owner's write or search bit (an archive may make one) keeps its
  // contents; such folders are opened up before the removal is tried again.
  namespace fs = std::filesystem;
  openUp(path);
  // The iterator enters a folder on the increment, after the loop body has opened it up, so nested
  // locked folders are reached too. `symlink_status` keeps links to folders from counting as
  // folders.
  for (fs::recursive_directory_iterator it(path, error), end; !error && it != end;
       it.increment(error)) {
    std::error_code ignored;
    if (it->symlink_status(ignored).type() == fs::file_type::directory) openUp(it->path());
  }
  // An error from the walk does not decide the outcome; the second removal does.
  error.clear();
  std::filesystem::remove_all(path, error);
  return error;
}

}  // namespace zora::services::updater
