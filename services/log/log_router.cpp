/*
 * Passes each record, with its line formatted once, to the outputs in the order given at
 * construction, and reports each failure as it happens. Text arriving through the sink interface
 * is wrapped in a record and takes the same path. The router holds no lock of its own while
 * routing; the outputs do their own locking.
 */
#include "services/log/log_router.h"

#include <fmt/format.h>

#include "services/log/log_line.h"

namespace zora::services::log {
namespace {

std::string describe(const LogRecord& record) {
  std::string keyValues;
  for (const auto& [key, value] : record.keyValues) {
    // The debug format quotes and escapes, so a line break inside a value appears as \n and does
    // not split the record's text.
    keyValues += fmt::format("{}{:?}: {:?}", keyValues.empty() ? "" : ", ", key, value);
  }
  return fmt::format(
      "LogRecord {{ level: {}, target: {:?}, message: {:?}, file: {}, line: {}, keyValues: {{{}}} "
      "}}",
      levelName(record.level), record.target, record.message,
      record.file ? fmt::format("{:?}", *record.file) : "None",
      record.line ? std::to_string(*record.line) : "None", keyValues);
}

}  // namespace

LogRouter::LogRouter(std::vector<std::unique_ptr<LogOutput>> outputs, Clock clock,
                     std::FILE* failureReports)
    : outputs_(std::move(outputs)), clock_(std::move(clock)), failureReports_(failureReports) {}

void LogRouter::route(const LogRecord& record) {
  const std::string line = formatLine(record, clock_());
  for (auto& output : outputs_) {
    if (auto written = output->write(record, line); !written)
      reportFailure(record, written.error());
  }
}

void LogRouter::write(Level level, std::string_view target, std::string_view message) {
  // The record owns copies of both views; file, line and key values keep their empty defaults.
  route(LogRecord{.level = level, .target = std::string(target), .message = std::string(message)});
}

void LogRouter::reportFailure(const LogRecord& record, const std::string& error) {
  // If standard error cannot be written either, there is nowhere left to say so.
  std::string report = fmt::format(
      "Error performing logging.\n\tattempted to log: {}\n\trecord: {}\n\tlogging error: {}",
      record.message, describe(record), error);
  // Held across write and flush so the report stays in one piece. Writing straight to the stream,
  // not through route, keeps a failure here from causing another report.
  flockfile(failureReports_);
  std::fwrite(report.data(), 1, report.size(), failureReports_);
  std::fflush(failureReports_);
  funlockfile(failureReports_);
}

}  // namespace zora::services::log
