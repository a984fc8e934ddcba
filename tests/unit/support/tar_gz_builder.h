/*
 * The entry helpers fill TarEntry values, and tarGz writes a span of them, in order, as a pax
 * archive; gzip sends a bare string through the same writer setup. Both give gzipWriter a vector
 * that libarchive fills through a stored pointer, so the vector must outlive the writer. The bytes
 * are complete only after archive_write_close, so both close the writer before they return. A
 * failed writer call is thrown as std::runtime_error with libarchive's message.
 */
#pragma once
// Builds gzip-compressed tar archives in memory with libarchive's writer, for tests and
// benchmarks of the extractor.

#include <archive.h>
#include <archive_entry.h>

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zora::testing {

// Must stay an aggregate: the helpers below use designated initializers, which have to name the
// members in declaration order.
struct TarEntry {
  enum class Kind { Directory, File, Symlink, Hardlink, Fifo };
  Kind kind = Kind::File;
  std::string path;
  std::string data;  // a file's contents, or a link's target
  // Permission bits alone; the file type comes from `kind`.
  std::uint32_t mode = 0644;
  std::int64_t mtime = 1'600'000'000;
  long mtimeNanoseconds = 0;
};

inline TarEntry dirEntry(std::string path, std::uint32_t mode = 0755) {
  return {.kind = TarEntry::Kind::Directory, .path = std::move(path), .mode = mode};
}
inline TarEntry fileEntry(std::string path, std::string contents, std::uint32_t mode = 0644) {
  return {.kind = TarEntry::Kind::File,
          .path = std::move(path),
          .data = std::move(contents),
          .mode = mode};
}
inline TarEntry symlinkEntry(std::string path, std::string target) {
  return {.kind = TarEntry::Kind::Symlink,
          .path = std::move(path),
          .data = std::move(target),
          .mode = 0777};
}

using ArchiveWriter = std::unique_ptr<archive, decltype(&archive_write_free)>;

// A gzip writer of the given format that appends to `output`.
inline ArchiveWriter gzipWriter(std::vector<std::uint8_t>& output, int (*setFormat)(archive*)) {
  // Owned from the start, so the throw below frees the handle, after the exception has copied the
  // message.
  ArchiveWriter writer(archive_write_new(), &archive_write_free);
  // The returned count tells libarchive how much was taken; the full size means nothing is left to
  // send again.
  const auto append = [](archive*, void* sink, const void* bytes, std::size_t size) -> la_ssize_t {
    auto* out = static_cast<std::vector<std::uint8_t>*>(sink);
    const auto* begin = static_cast<const std::uint8_t*>(bytes);
    out->insert(out->end(), begin, begin + size);
    return static_cast<la_ssize_t>(size);
  };
  // Filter and format have to be set before the open. The open stores the address of `output`, so
  // the vector may grow but must not be moved or destroyed while the writer is in use.
  if (archive_write_add_filter_gzip(writer.get()) != ARCHIVE_OK ||
      setFormat(writer.get()) != ARCHIVE_OK ||
      archive_write_open(writer.get(), &output, nullptr, append, nullptr) != ARCHIVE_OK) {
    throw std::runtime_error(archive_error_string(writer.get()));
  }
  return writer;
}

// `contents` gzip-compressed as they stand, no archive inside.
inline std::vector<std::uint8_t> gzip(std::string_view contents) {
  std::vector<std::uint8_t> output;
  {
    // The raw format writes the entry's data with no header around it, and takes a single entry,
    // which must be a regular file.
    ArchiveWriter writer = gzipWriter(output, &archive_write_set_format_raw);
    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(),
                                                                        &archive_entry_free);
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    if (archive_write_header(writer.get(), entry.get()) != ARCHIVE_OK ||
        archive_write_data(writer.get(), contents.data(), contents.size()) < 0 ||
        archive_write_close(writer.get()) != ARCHIVE_OK) {
      throw std::runtime_error(archive_error_string(writer.get()));
    }
  }
  return output;
}

inline std::vector<std::uint8_t> tarGz(std::span<const TarEntry> entries) {
  std::vector<std::uint8_t> output;
  // Declared after `output`, so on a throw the writer is destroyed first, while the vector it may
  // still flush into exists.
  ArchiveWriter writer = gzipWriter(output, &archive_write_set_format_pax);
  for (const TarEntry& item : entries) {
    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(),
                                                                        &archive_entry_free);
    archive_entry_set_pathname(entry.get(), item.path.c_str());
    archive_entry_set_perm(entry.get(), item.mode);
    archive_entry_set_mtime(entry.get(), item.mtime, item.mtimeNanoseconds);
    switch (item.kind) {
      case TarEntry::Kind::Directory:
        archive_entry_set_filetype(entry.get(), AE_IFDIR);
        break;
      case TarEntry::Kind::File:
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        // Tar stores the size in the header, ahead of the data, so it must be known here: "abc"
        // announces 3 bytes.
        archive_entry_set_size(entry.get(), static_cast<la_int64_t>(item.data.size()));
        break;
      case TarEntry::Kind::Symlink:
        archive_entry_set_filetype(entry.get(), AE_IFLNK);
        archive_entry_set_symlink(entry.get(), item.data.c_str());
        break;
      case TarEntry::Kind::Hardlink:
        // A hard link is a regular entry with a link target; with no size set, no contents follow
        // it.
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_hardlink(entry.get(), item.data.c_str());
        break;
      case TarEntry::Kind::Fifo:
        archive_entry_set_filetype(entry.get(), AE_IFIFO);
        break;
    }
    if (archive_write_header(writer.get(), entry.get()) != ARCHIVE_OK) {
      throw std::runtime_error(archive_error_string(writer.get()));
    }
    // Only files have a body. A link's `data` is its target and already went out in the header.
    if (item.kind == TarEntry::Kind::File && !item.data.empty() &&
        archive_write_data(writer.get(), item.data.data(), item.data.size()) < 0) {
      throw std::runtime_error(archive_error_string(writer.get()));
    }
  }
  // Closing writes the end-of-archive blocks and the gzip trailer. Left to the destructor, this
  // would come after `output` is returned and its errors would be lost.
  if (archive_write_close(writer.get()) != ARCHIVE_OK) {
    throw std::runtime_error(archive_error_string(writer.get()));
  }
  return output;
}

}  // namespace zora::testing
