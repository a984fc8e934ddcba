/*
 * Unpacks a gzip-compressed tar held in memory into an ExtractTarget, which does the actual
 * writing. GzipInflater produces the decompressed bytes, libarchive pulls them through a read
 * callback and splits them into entries, and extractEntry() turns each entry into one call on the
 * target. File contents are not collected first: the target pulls them block by block while the
 * reader stands at that entry. The first error ends the run, and finish() is called only after the
 * whole archive was read.
 */
#include "support/tar_extract.h"

#include <archive.h>
#include <archive_entry.h>
#include <fmt/format.h>
#include <sys/stat.h>

#include <memory>

#include "support/gzip_inflater.h"

namespace zora::tar {
namespace {

using ArchivePtr = std::unique_ptr<archive, decltype(&archive_read_free)>;

// libarchive's code for errors that have no errno.
constexpr int kMiscellaneousError = -1;

std::string readerError(archive* reader) {
  // libarchive may have no text for an error, and a std::string must not be built from null.
  const char* text = archive_error_string(reader);
  return text ? text : "unreadable archive";
}

// libarchive takes data that is not gzip for an unknown archive format; the gzip header is
// checked here so that such data gets the gzip reader's own message.
bool hasGzipHeader(std::span<const std::uint8_t> data) {
  constexpr std::size_t kHeaderSize = 10;
  constexpr std::uint8_t kDeflate = 8;
  constexpr std::uint8_t kReservedFlags = 0xe0;
  // The size test comes first, so the bytes read after it exist.
  return data.size() >= kHeaderSize && data[0] == 0x1f && data[1] == 0x8b && data[2] == kDeflate &&
         (data[3] & kReservedFlags) == 0;
}

// The entry's path below the destination: the first `strip` components dropped, "." and empty
// components skipped. Absolute paths and ".." anywhere are refused so nothing lands outside.
std::expected<std::string, std::string> destinationPath(std::string_view entryPath, int strip) {
  const auto outside = [&] {
    return std::unexpected(
        fmt::format("archive entry \"{}\" points outside the destination", entryPath));
  };
  if (entryPath.starts_with('/')) return outside();
  std::string path;
  std::string_view rest = entryPath;
  int index = 0;
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view component = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    // Skipped before `index` is raised, so a doubled slash does not use up a stripped component:
    // "app//bin/x" with `strip` 1 gives "bin/x".
    if (component.empty()) continue;
    // Tested before stripping, so a ".." among the dropped components is refused as well.
    if (component == "..") return outside();
    if (index++ < strip || component == ".") continue;
    if (!path.empty()) path += '/';
    path += component;
  }
  return path;
}

// Lends the target the data of the reader's current entry. It is usable only until the reader
// moves to the next header, and each block's bytes only until the next read, because libarchive
// owns them.
class ArchiveFileContents final : public FileContents {
 public:
  explicit ArchiveFileContents(archive* reader) : reader_(reader) {}

  std::expected<std::optional<DataBlock>, std::string> next() override {
    const void* bytes = nullptr;
    std::size_t size = 0;
    la_int64_t offset = 0;
    const int status = archive_read_data_block(reader_, &bytes, &size, &offset);
    if (status == ARCHIVE_EOF) return std::nullopt;
    // Warnings still come with usable data; only codes below ARCHIVE_WARN are failures.
    if (status < ARCHIVE_WARN) return std::unexpected(readerError(reader_));
    // The offset is the block's place in the file; in a sparse file blocks need not follow each
    // other directly.
    return DataBlock{{static_cast<const std::uint8_t*>(bytes), size}, offset};
  }

 private:
  archive* reader_;
};

std::expected<void, std::string> extractEntry(archive* reader, archive_entry* entry,
                                              ExtractTarget& target, int strip) {
  const char* rawPath = archive_entry_pathname(entry);
  if (!rawPath) return std::unexpected(std::string("archive entry without a path"));
  auto path = destinationPath(rawPath, strip);
  if (!path) return std::unexpected(path.error());
  // Drops the set-user-ID, set-group-ID and sticky bits.
  const std::uint32_t permissions = archive_entry_perm(entry) & 0777;

  const auto unsupported = [&](std::string_view what) {
    return std::unexpected(fmt::format("archive entry \"{}\": {}", rawPath, what));
  };
  // Tested before the file type, which does not tell a hard link from a regular file.
  if (archive_entry_hardlink(entry)) return unsupported("hard links are not supported");
  const auto kind = archive_entry_filetype(entry);
  // Has to precede the empty path test: with one component stripped, "app/" yields an empty path
  // and is passed on as the root, while a plain file "README" also yields one and is refused.
  if (kind == AE_IFDIR) return target.makeDirectory(*path, permissions);
  // Only the top-level directory itself maps to the root; nothing else may replace it.
  if (path->empty()) return unsupported("not inside the top-level directory");
  if (kind == AE_IFLNK) {
    const char* linkTarget = archive_entry_symlink(entry);
    if (!linkTarget) return unsupported("symbolic link without a target");
    return target.makeSymlink(*path, linkTarget);
  }
  if (kind != AE_IFREG) return unsupported("unsupported entry type");
  ArchiveFileContents contents(reader);
  const FileEntry file{
      .path = *path,
      .permissions = permissions,
      .size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0,
      .modified = {.tv_sec = archive_entry_mtime(entry),
                   .tv_nsec = archive_entry_mtime_nsec(entry)},
  };
  return target.writeFile(file, contents);
}

}  // namespace

std::expected<void, std::string> extractTarGz(std::span<const std::uint8_t> data,
                                              ExtractTarget& target, int stripComponents) {
  if (!hasGzipHeader(data)) return std::unexpected(std::string(kInvalidGzipHeader));
  // Decompression runs ahead on its own thread; the tar reader takes its output as it comes.
  GzipInflater inflater(data);
  // Declared after the inflater and so destroyed before it, since the reader keeps a pointer to
  // the inflater.
  ArchivePtr reader(archive_read_new(), &archive_read_free);
  if (!reader) return std::unexpected(std::string("cannot create an archive reader"));
  const auto read = [](archive* self, void* source, const void** bytes) -> la_ssize_t {
    auto piece = static_cast<GzipInflater*>(source)->next();
    if (!piece) {
      // Stored in the reader, so that readerError() later returns the inflater's own message.
      archive_set_error(self, kMiscellaneousError, "%s", piece.error().c_str());
      return ARCHIVE_FATAL;
    }
    *bytes = piece->data();
    // A size of 0 tells libarchive that the data has ended.
    return static_cast<la_ssize_t>(piece->size());
  };
  // Only the tar format is enabled and no decompression filter, as the callback already delivers
  // plain tar data.
  if (archive_read_support_format_tar(reader.get()) != ARCHIVE_OK ||
      archive_read_open(reader.get(), &inflater, nullptr, read, nullptr) != ARCHIVE_OK) {
    return std::unexpected(readerError(reader.get()));
  }
  while (true) {
    archive_entry* entry = nullptr;
    const int status = archive_read_next_header(reader.get(), &entry);
    if (status == ARCHIVE_EOF) break;
    // ARCHIVE_RETRY means the call failed but may be repeated.
    if (status == ARCHIVE_RETRY) continue;
    if (status < ARCHIVE_WARN) return std::unexpected(readerError(reader.get()));
    // `entry` belongs to the reader and is reused for the next header, so it must be dealt with in
    // this round. Contents the target leaves unread are skipped by the next header call.
    if (auto written = extractEntry(reader.get(), entry, target, stripComponents); !written) {
      return written;
    }
  }
  return target.finish();
}

}  // namespace zora::tar
