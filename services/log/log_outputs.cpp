/*
 * Delivers finished lines to a stream, a file or a page callback. Streams and files share
 * writeLine, which relies on its caller holding a lock so that text and newline stay together.
 */
#include "services/log/log_outputs.h"

#include <cerrno>
#include <cstring>

namespace zora::services::log {
namespace {

// Writes the line and its newline to a locked stream and flushes it.
std::expected<void, std::string> writeLine(std::FILE* stream, const std::string& line) {
  // Reset so that a nonzero value afterwards stems from this write and not from an earlier
  // failure.
  errno = 0;
  bool ok = std::fwrite(line.data(), 1, line.size(), stream) == line.size() &&
            std::fputc('\n', stream) != EOF && std::fflush(stream) == 0;
  if (ok) return {};
  std::string error = errno != 0 ? std::strerror(errno) : "write failed";
  // The stream's error flag stays set until cleared; the message is taken first.
  std::clearerr(stream);
  return std::unexpected(error);
}

}  // namespace

std::expected<void, std::string> StreamOutput::write(const LogRecord&, const std::string& line) {
  // This lock is recursive, so the stdio calls in writeLine can take it again on the same thread.
  flockfile(stream_);
  auto written = writeLine(stream_, line);
  funlockfile(stream_);
  return written;
}

FileOutput::~FileOutput() {
  std::fclose(file_);
}

std::expected<void, std::string> FileOutput::write(const LogRecord&, const std::string& line) {
  std::lock_guard lock(mutex_);
  return writeLine(file_, line);
}

std::expected<void, std::string> PageOutput::write(const LogRecord& record,
                                                   const std::string& line) {
  deliver_({{"message", line}, {"level", pageLevelNumber(record.level)}});
  return {};
}

}  // namespace zora::services::log
