/*
 * Builds the printed text of a record from a time the caller passes in, so equal inputs give equal
 * lines. No newline is added here; the stream and file outputs append it.
 */
#include "services/log/log_line.h"

#include <fmt/format.h>

#include <ctime>

namespace zora::services::log {

const char* levelName(Level level) {
  switch (level) {
    case Level::Error:
      return "ERROR";
    case Level::Warn:
      return "WARN";
    case Level::Info:
      return "INFO";
    case Level::Debug:
      return "DEBUG";
    case Level::Trace:
      return "TRACE";
  }
  // Reached when the value matches none of the cases above.
  return "INFO";
}

std::string formatLine(const LogRecord& record, std::chrono::system_clock::time_point now) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  // The tm fields count years from 1900 and months from 0, hence the additions.
  return fmt::format("[{:04}-{:02}-{:02}][{:02}:{:02}:{:02}][{}][{}] {}", utc.tm_year + 1900,
                     utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                     record.target, levelName(record.level), record.message);
}

}  // namespace zora::services::log
