#pragma once
// Where a formatted log line goes: a standard stream, an open log file, or the page.

#include <cstdio>
#include <expected>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "services/log/log_record.h"

namespace zora::services::log {

class LogOutput {
 public:
  virtual ~LogOutput() = default;
  // Fails with the system's error text; the router reports it and goes on.
  virtual std::expected<void, std::string> write(const LogRecord& record,
                                                 const std::string& line) = 0;
};

// Standard output or standard error: one line under the stream's lock.
class StreamOutput final : public LogOutput {
 public:
  explicit StreamOutput(std::FILE* stream) : stream_(stream) {}
  std::expected<void, std::string> write(const LogRecord& record, const std::string& line) override;

 private:
  std::FILE* stream_;
};

// An open log file: every line is appended and flushed under the file's own mutex, so each
// record is in the file when the write returns and lines never interleave.
class FileOutput final : public LogOutput {
 public:
  explicit FileOutput(std::FILE* file) : file_(file) {}
  ~FileOutput() override;
  std::expected<void, std::string> write(const LogRecord& record, const std::string& line) override;

 private:
  std::mutex mutex_;
  std::FILE* file_;
};

// The page: each record becomes the event payload {"message", "level"}, handed to `deliver`,
// which returns at once (the log service queues the payloads for one background job at a time,
// so the page gets them in record order) and ignores a failed emission.
class PageOutput final : public LogOutput {
 public:
  using Deliver = std::function<void(nlohmann::ordered_json payload)>;
  explicit PageOutput(Deliver deliver) : deliver_(std::move(deliver)) {}
  std::expected<void, std::string> write(const LogRecord& record, const std::string& line) override;

 private:
  Deliver deliver_;
};

}  // namespace zora::services::log
