#pragma once
// Unpacks a gzip-compressed tar archive held in memory, entry by entry in archive order, into a
// target that writes each entry. The reader checks every path before the target sees it: absolute
// paths and ".." components are refused, so a target only ever receives paths beneath its root.

#include <cstdint>
#include <ctime>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zora::tar {

// Part of a file's contents and where it lies in the file; the gaps of sparse entries are holes.
struct DataBlock {
  std::span<const std::uint8_t> bytes;
  std::int64_t offset = 0;
};

// The contents of the file entry being written, read from the archive as they are needed.
class FileContents {
 public:
  virtual ~FileContents() = default;
  // The next block, or nullopt after the last one. Fails with the reader's message.
  virtual std::expected<std::optional<DataBlock>, std::string> next() = 0;
};

struct FileEntry {
  std::string_view path;
  std::uint32_t permissions = 0;  // the nine read/write/execute bits only
  std::int64_t size = 0;          // the file's length, holes included
  timespec modified{};
};

// Writes the entries. A path is relative, its components joined by '/', none of them empty,
// "." or ".."; the empty path names the root itself (the archive's top-level directory).
class ExtractTarget {
 public:
  virtual ~ExtractTarget() = default;
  // `permissions` holds the nine read/write/execute bits only.
  virtual std::expected<void, std::string> makeDirectory(std::string_view path,
                                                         std::uint32_t permissions) = 0;
  virtual std::expected<void, std::string> writeFile(const FileEntry& entry,
                                                     FileContents& contents) = 0;
  virtual std::expected<void, std::string> makeSymlink(std::string_view path,
                                                       std::string_view target) = 0;
  // After the last entry: work the target put off until every entry exists.
  virtual std::expected<void, std::string> finish() = 0;
};

// The message for data that does not start with a gzip header.
inline constexpr std::string_view kInvalidGzipHeader = "invalid gzip header";

// Reads `archive` (one gzip member holding a tar archive) and hands each entry to `target`, with
// the first `stripComponents` components of its path dropped. Directories, regular files and
// symbolic links are supported; any other kind of entry fails. Stops at the first failure with
// the reader's or the target's message.
std::expected<void, std::string> extractTarGz(std::span<const std::uint8_t> archive,
                                              ExtractTarget& target, int stripComponents);

}  // namespace zora::tar
