/*
 * Waits with poll on the output pipe and the cancel descriptor, then moves one read at a time into
 * the shared buffer. nextLine() uses that buffer up piece by piece between begin_ and end_ and
 * calls fill() once they meet, while nextChunk() hands out each fill whole.
 */
#include "services/shell/output_reader.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <system_error>

namespace zora::services::shell {

OutputReader::Fill OutputReader::fill() {
  // Emptied first, so an end or a failure leaves no old bytes for the next call.
  begin_ = end_ = 0;
  while (true) {
    pollfd watched[2] = {{fd_, POLLIN, 0}, {cancelFd_, POLLIN, 0}};
    if (::poll(watched, cancelFd_ >= 0 ? 2 : 1, -1) < 0) {
      if (errno == EINTR) continue;
      error_ = std::system_category().message(errno);
      return Fill::Failed;
    }
    // Looked at before the pipe, so cancelling wins even while output is waiting.
    if (watched[1].revents != 0) return Fill::End;
    const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
    if (got > 0) {
      end_ = static_cast<std::size_t>(got);
      return Fill::Data;
    }
    if (got == 0) return Fill::End;
    // Back to poll, which blocks again rather than spinning.
    if (errno == EINTR || errno == EAGAIN) continue;
    error_ = std::system_category().message(errno);
    return Fill::Failed;
  }
}

std::optional<std::expected<std::string, std::string>> OutputReader::nextLine() {
  std::string line;
  while (true) {
    if (begin_ == end_) {
      switch (fill()) {
        case Fill::Data:
          break;
        case Fill::End:
          // Input "ab\ncd" gives "ab\n", then "cd", then nothing.
          if (line.empty()) return std::nullopt;
          return line;
        case Fill::Failed:
          return std::unexpected(error_);
      }
    }
    const std::string_view held(buffer_.data() + begin_, end_ - begin_);
    std::size_t lineEnd = held.find('\n');
    if (lineEnd == std::string_view::npos) lineEnd = held.find('\r');
    const std::size_t taken = lineEnd == std::string_view::npos ? held.size() : lineEnd + 1;
    line.append(held.substr(0, taken));
    begin_ += taken;
    if (lineEnd != std::string_view::npos) return line;
  }
}

std::optional<std::expected<std::string, std::string>> OutputReader::nextChunk() {
  switch (fill()) {
    case Fill::Data:
      return std::string(buffer_.data(), end_);
    case Fill::End:
      return std::nullopt;
    case Fill::Failed:
      break;
  }
  return std::unexpected(error_);
}

}  // namespace zora::services::shell
