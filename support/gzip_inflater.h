#pragma once
// Decompresses a gzip buffer on a thread of its own, a few chunks ahead of the reader, so that
// decompression and the reader's own work (writing files) overlap on two cores.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <expected>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace zora {

class GzipInflater {
 public:
  // Starts decompressing `compressed`, which must outlive the inflater.
  explicit GzipInflater(std::span<const std::uint8_t> compressed);
  // Stops the decompression and waits for its thread.
  ~GzipInflater() = default;
  GzipInflater(const GzipInflater&) = delete;
  GzipInflater& operator=(const GzipInflater&) = delete;

  // The next piece of decompressed data, valid until the next call; empty after the last one.
  // Fails with the gzip reader's message.
  std::expected<std::span<const std::uint8_t>, std::string> next();

 private:
  using Chunk = std::vector<std::uint8_t>;

  void run(std::stop_token stop, std::span<const std::uint8_t> compressed);
  // Hands a full chunk to the reader; false once the inflater is being destroyed.
  bool push(Chunk chunk, const std::stop_token& stop);
  void finish(std::optional<std::string> error);
  Chunk emptyChunk();

  std::mutex mutex_;
  std::condition_variable_any changed_;
  std::deque<Chunk> ready_;
  std::vector<Chunk> spare_;  // returned by the reader, for reuse
  bool finished_ = false;
  std::optional<std::string> error_;
  Chunk current_;  // the reader's piece; only the reader's thread touches it
  // Last, so that it is stopped and joined before the members it uses go away.
  std::jthread worker_;
};

}  // namespace zora
