/*
 * Runs libarchive on a worker thread that gathers decompressed blocks into chunks and queues them
 * for next(). The queue, the spare buffers and the end state are shared under one mutex, and one
 * condition variable serves both waits: the worker's for room and the reader's for data. Buffers
 * travel from worker to reader and back for reuse.
 */
#include "support/gzip_inflater.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace zora {
namespace {

// Chunks of this size, this many ahead of the reader: enough to keep both threads busy, little
// enough memory.
constexpr std::size_t kChunkSize = 1024 * 1024;
// push() waits while this many are queued; the worker may hold one more being filled, and the
// reader one being read.
constexpr std::size_t kChunksAhead = 4;

std::string readerError(archive* reader) {
  const char* text = archive_error_string(reader);
  return text ? text : "unreadable gzip data";
}

}  // namespace

// The thread may run before the constructor returns; the members it uses are declared earlier and
// so already exist.
GzipInflater::GzipInflater(std::span<const std::uint8_t> compressed)
    : worker_([this, compressed](std::stop_token stop) { run(stop, compressed); }) {}

void GzipInflater::run(std::stop_token stop, std::span<const std::uint8_t> compressed) {
  std::unique_ptr<archive, decltype(&archive_read_free)> reader(archive_read_new(),
                                                                &archive_read_free);
  archive_entry* entry = nullptr;
  // The gzip filter is fixed rather than guessed, and the "raw" format hands out its output.
  if (!reader || archive_read_append_filter(reader.get(), ARCHIVE_FILTER_GZIP) != ARCHIVE_OK ||
      archive_read_support_format_raw(reader.get()) != ARCHIVE_OK ||
      archive_read_open_memory(reader.get(), compressed.data(), compressed.size()) != ARCHIVE_OK ||
      archive_read_next_header(reader.get(), &entry) < ARCHIVE_WARN) {
    finish(reader ? readerError(reader.get()) : "cannot create a gzip reader");
    return;
  }
  Chunk chunk = emptyChunk();
  while (true) {
    const void* bytes = nullptr;
    std::size_t size = 0;
    la_int64_t offset = 0;
    const int status = archive_read_data_block(reader.get(), &bytes, &size, &offset);
    if (status == ARCHIVE_EOF) break;
    if (status < ARCHIVE_WARN) {
      // The partly filled chunk is dropped, but chunks already queued still reach the reader
      // before the error.
      finish(readerError(reader.get()));
      return;
    }
    const auto* begin = static_cast<const std::uint8_t*>(bytes);
    // Copied because libarchive's block is valid only until the next read.
    chunk.insert(chunk.end(), begin, begin + size);
    if (chunk.size() >= kChunkSize) {
      if (!push(std::move(chunk), stop)) return;
      chunk = emptyChunk();
    }
  }
  // An empty chunk is not queued, since next() signals the end with an empty span.
  if (!chunk.empty() && !push(std::move(chunk), stop)) return;
  finish(std::nullopt);
}

GzipInflater::Chunk GzipInflater::emptyChunk() {
  std::lock_guard lock(mutex_);
  if (spare_.empty()) {
    Chunk chunk;
    // A chunk is handed over only once it reaches 1 MiB, so its last block may overshoot; the
    // extra quarter absorbs up to 256 KiB without reallocation.
    chunk.reserve(kChunkSize + kChunkSize / 4);
    return chunk;
  }
  Chunk chunk = std::move(spare_.back());
  spare_.pop_back();
  chunk.clear();
  return chunk;
}

bool GzipInflater::push(Chunk chunk, const std::stop_token& stop) {
  std::unique_lock lock(mutex_);
  // A stop request ends the wait on a full queue; if there is room, the chunk is still queued.
  if (!changed_.wait(lock, stop, [&] { return ready_.size() < kChunksAhead; })) return false;
  ready_.push_back(std::move(chunk));
  changed_.notify_all();
  return true;
}

void GzipInflater::finish(std::optional<std::string> error) {
  std::lock_guard lock(mutex_);
  finished_ = true;
  error_ = std::move(error);
  changed_.notify_all();
}

std::expected<std::span<const std::uint8_t>, std::string> GzipInflater::next() {
  std::unique_lock lock(mutex_);
  // The previous piece becomes a spare here, which is why its span expires with this call.
  if (!current_.empty()) spare_.push_back(std::move(current_));
  current_.clear();
  changed_.wait(lock, [&] { return !ready_.empty() || finished_; });
  // Queued chunks go first, even when the worker has finished; only then does the error or the end
  // show, and further calls repeat it.
  if (!ready_.empty()) {
    current_ = std::move(ready_.front());
    ready_.pop_front();
    changed_.notify_all();
    return std::span<const std::uint8_t>(current_);
  }
  if (error_) return std::unexpected(*error_);
  return std::span<const std::uint8_t>{};
}

}  // namespace zora
