#pragma once
// Reads one output pipe of a spawned program through a buffer of 8192 bytes, as lines (text
// modes) or as the chunks the reads return (raw mode). A line is everything up to and including
// the first "\n" that the buffer holds, else up to and including its first "\r"; a buffer with
// neither is taken whole and the line goes on with the next read. Reading also ends when the
// cancel descriptor becomes readable.

#include <array>
#include <expected>
#include <optional>
#include <string>

namespace zora::services::shell {

class OutputReader {
 public:
  static constexpr std::size_t kBufferSize = 8192;

  // Neither descriptor is owned; `cancelFd` may be -1 for none.
  OutputReader(int fd, int cancelFd) : fd_(fd), cancelFd_(cancelFd) {}

  // The next line, with its line end; nothing at the end of input. A read failure gives its
  // error text.
  std::optional<std::expected<std::string, std::string>> nextLine();
  // The bytes of the next read, at most kBufferSize; nothing at the end of input.
  std::optional<std::expected<std::string, std::string>> nextChunk();

 private:
  enum class Fill { Data, End, Failed };
  // Reads into the empty buffer; a failure leaves its text in error_.
  Fill fill();

  int fd_;
  int cancelFd_;
  std::array<char, kBufferSize> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::string error_;
};

}  // namespace zora::services::shell
