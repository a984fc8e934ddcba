/*
 * Creates directories, files and symbolic links relative to open directory descriptors. Each
 * entry's path is split into parent and name; the parent is walked from the root or from the
 * cached directory, and the entry is then created in it by name. Existing files and links are
 * removed to make room, while directories are never removed, so the cached descriptor keeps
 * matching its path. Directory permissions that would lock out the owner are collected on the way
 * and applied by finish(), which therefore has to come after the last entry.
 */
#include "support/directory_writer.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace zora {
namespace {

// O_NOFOLLOW guards only the last component of a path, which is why openDirectory() passes one
// component at a time.
constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// Directories made for paths the archive names only as parents.
constexpr mode_t kImplicitDirectoryMode = 0755;
// Read, write and search for the owner (0700): what this class itself needs to open a directory
// and create entries in it.
constexpr std::uint32_t kOwnerAll = S_IRWXU;

std::unexpected<std::string> failure(std::string_view path, std::string_view reason) {
  return std::unexpected(fmt::format("cannot extract \"{}\": {}", path, reason));
}

std::unexpected<std::string> systemFailure(std::string_view path, int code) {
  return failure(path, std::system_category().message(code));
}

// The kind of file `name` is (S_IFDIR, S_IFLNK, ...), links not followed; 0 when there is none.
mode_t kindOf(int parent, const std::string& name) {
  struct stat info {};
  return ::fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 ? info.st_mode & S_IFMT
                                                                          : 0;
}

// Clears the way for a new entry named `name`: a file or link there goes, a directory stays and
// fails the entry.
std::expected<void, std::string> removeNonDirectory(int parent, const std::string& name,
                                                    std::string_view path) {
  struct stat info {};
  // The link itself is examined, not its target, so a link to a directory counts as a link and is
  // removed.
  if (::fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    return systemFailure(path, errno);
  }
  if (S_ISDIR(info.st_mode)) return systemFailure(path, EISDIR);
  if (::unlinkat(parent, name.c_str(), 0) != 0) return systemFailure(path, errno);
  return {};
}

// Runs `create` (a system call reporting through errno) and, when something already holds the
// name, removes it and tries once more.
template <class Create>
std::expected<void, std::string> createReplacing(int parent, const std::string& name,
                                                 std::string_view path, Create create) {
  if (create() == 0) return {};
  // `create` must leave errno untouched after its failure, since the decision to replace rests on
  // it.
  if (errno != EEXIST) return systemFailure(path, errno);
  if (auto cleared = removeNonDirectory(parent, name, path); !cleared) return cleared;
  if (create() != 0) return systemFailure(path, errno);
  return {};
}

std::expected<void, std::string> writeAll(int fd, std::span<const std::uint8_t> bytes,
                                          std::int64_t offset, std::string_view path) {
  while (!bytes.empty()) {
    // pwrite may take fewer bytes than offered: if 4 of 10 bytes go out at offset 100, the next
    // round writes the other 6 at 104.
    const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), offset);
    if (written < 0) {
      if (errno == EINTR) continue;
      return systemFailure(path, errno);
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
    offset += written;
  }
  return {};
}

// Number of components: 0 for the root's empty path, 1 for "a", 2 for "a/b".
std::size_t depth(std::string_view path) {
  return path.empty() ? 0 : 1 + static_cast<std::size_t>(std::ranges::count(path, '/'));
}

}  // namespace

std::expected<std::unique_ptr<DirectoryWriter>, std::string> DirectoryWriter::open(
    const std::filesystem::path& root) {
  UniqueFd fd(::open(root.c_str(), kDirectoryFlags));
  if (!fd) return std::unexpected(std::system_category().message(errno));
  return std::unique_ptr<DirectoryWriter>(new DirectoryWriter(std::move(fd)));
}

// Walks `path` one component at a time and caches the directory reached. With "a/b" cached,
// "a/b/c/d" needs only "c" and "d" opened. The result is borrowed from root_ or cached_, so
// callers must not close it. After a failure the previous cache entry is still in place.
std::expected<int, std::string> DirectoryWriter::openDirectory(std::string_view path,
                                                               std::string_view entry) {
  if (path.empty()) return root_.get();
  if (cached_ && path == cachedPath_) return cached_.get();
  // Continue from the cached directory when the path lies below it.
  const bool below = cached_ && path.size() > cachedPath_.size() && path.starts_with(cachedPath_) &&
                     path[cachedPath_.size()] == '/';
  std::string_view rest = below ? path.substr(cachedPath_.size() + 1) : path;
  int current = below ? cached_.get() : root_.get();
  UniqueFd walked;
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string component(rest.substr(0, slash));
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    int fd = ::openat(current, component.c_str(), kDirectoryFlags);
    if (fd < 0 && errno == ENOENT) {
      // EEXIST is no failure here: something took the name since the first attempt, and the second
      // openat decides whether it is a usable directory.
      if (::mkdirat(current, component.c_str(), kImplicitDirectoryMode) != 0 && errno != EEXIST) {
        return systemFailure(entry, errno);
      }
      fd = ::openat(current, component.c_str(), kDirectoryFlags);
    }
    if (fd < 0) {
      // kindOf() makes a system call that can overwrite errno, so the code is saved first.
      const int code = errno;
      // Systems differ in the error for a refused link, and ENOTDIR also stands for a plain file,
      // so the kind of the component settles which message fits.
      if ((code == ELOOP || code == ENOTDIR) && kindOf(current, component) == S_IFLNK) {
        return failure(entry, "it lies behind a symbolic link");
      }
      return systemFailure(entry, code);
    }
    // Closes the previous step's directory, which is no longer needed once its child is open. The
    // cached descriptor the walk may have started from belongs to cached_ and stays open until the
    // assignment below.
    walked.reset(fd);
    current = fd;
  }
  cached_ = std::move(walked);
  cachedPath_ = path;
  return cached_.get();
}

// "a/b/c" gives the descriptor of "a/b" and the name "c"; a path without a slash gives the root.
// The name is a view into `path`, so it lives only as long as the caller's text.
std::expected<std::pair<int, std::string_view>, std::string> DirectoryWriter::parentOf(
    std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view folder = slash == std::string_view::npos ? "" : path.substr(0, slash);
  auto fd = openDirectory(folder, path);
  if (!fd) return std::unexpected(fd.error());
  return std::pair{*fd, slash == std::string_view::npos ? path : path.substr(slash + 1)};
}

std::expected<void, std::string> DirectoryWriter::setPermissions(std::string_view path,
                                                                 std::uint32_t permissions) {
  auto fd = openDirectory(path, path);
  if (!fd) return std::unexpected(fd.error());
  // fchmod on the descriptor sets the exact bits, whereas the mode given to mkdirat is narrowed by
  // the umask.
  if (::fchmod(*fd, permissions) != 0) return systemFailure(path, errno);
  return {};
}

std::expected<void, std::string> DirectoryWriter::makeDirectory(std::string_view path,
                                                                std::uint32_t permissions) {
  // The empty path is the root itself: it exists already, so only its permissions are set.
  if (!path.empty()) {
    auto parent = parentOf(path);
    if (!parent) return std::unexpected(parent.error());
    const auto [fd, leaf] = *parent;
    const std::string name(leaf);
    // A directory already there is kept with its contents; a file or link gives way.
    if (kindOf(fd, name) != S_IFDIR) {
      auto made =
          createReplacing(fd, name, path, [&] { return ::mkdirat(fd, name.c_str(), kOwnerAll); });
      if (!made) return made;
    }
  }
  // A folder named again takes its latest permissions.
  std::erase_if(deferred_, [&](const auto& waiting) { return waiting.first == path; });
  // 0555 is set as 0755 now and waits as 0555 for finish(); 0755 already has the owner's bits and
  // is not deferred.
  const std::uint32_t writable = permissions | kOwnerAll;
  if (writable != permissions) deferred_.emplace_back(path, permissions);
  return setPermissions(path, writable);
}

std::expected<void, std::string> DirectoryWriter::writeFile(const tar::FileEntry& entry,
                                                            tar::FileContents& contents) {
  auto parent = parentOf(entry.path);
  if (!parent) return std::unexpected(parent.error());
  const auto [folder, leaf] = *parent;
  const std::string name(leaf);
  UniqueFd file;
  auto created = createReplacing(folder, name, entry.path, [&] {
    // O_EXCL makes sure that a new file is written, never one that already exists under the name.
    // Until the contents are complete only the owner has access.
    file.reset(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        S_IRUSR | S_IWUSR));
    return file ? 0 : -1;
  });
  if (!created) return created;

  // Blocks carry their own offsets, and gaps between them become holes. `end` is the furthest byte
  // written.
  std::int64_t end = 0;
  while (true) {
    auto block = contents.next();
    if (!block) return std::unexpected(block.error());
    if (!*block) break;
    if (auto written = writeAll(file.get(), (*block)->bytes, (*block)->offset, entry.path);
        !written) {
      return written;
    }
    end = std::max(end, (*block)->offset + static_cast<std::int64_t>((*block)->bytes.size()));
  }
  // A hole at the end of a sparse file has no block of its own.
  if (entry.size > end && ::ftruncate(file.get(), entry.size) != 0) {
    return systemFailure(entry.path, errno);
  }
  // Set after the last write, because writing would change the modification time again; the access
  // time is left alone.
  const timespec times[2] = {{.tv_sec = 0, .tv_nsec = UTIME_OMIT}, entry.modified};
  if (::fchmod(file.get(), entry.permissions) != 0 || ::futimens(file.get(), times) != 0) {
    return systemFailure(entry.path, errno);
  }
  // A late write error (a full disk on some file systems) shows only here.
  if (::close(file.release()) != 0) {
    return systemFailure(entry.path, errno);
  }
  return {};
}

std::expected<void, std::string> DirectoryWriter::makeSymlink(std::string_view path,
                                                              std::string_view target) {
  auto parent = parentOf(path);
  if (!parent) return std::unexpected(parent.error());
  const auto [folder, leaf] = *parent;
  const std::string name(leaf);
  const std::string linkTarget(target);
  return createReplacing(folder, name, path,
                         [&] { return ::symlinkat(linkTarget.c_str(), folder, name.c_str()); });
}

std::expected<void, std::string> DirectoryWriter::finish() {
  // Deepest first, so a folder still admits us while the folders inside it are finished.
  std::ranges::stable_sort(
      deferred_, [](const auto& a, const auto& b) { return depth(a.first) > depth(b.first); });
  // Each path is walked again from the top, which needs search permission on its parents;
  // restricting "a" before "a/b" could bar the way to "a/b".
  for (const auto& [path, permissions] : deferred_) {
    if (auto set = setPermissions(path, permissions); !set) return set;
  }
  deferred_.clear();
  cached_.reset();
  cachedPath_.clear();
  return {};
}

}  // namespace zora
