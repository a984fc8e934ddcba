#pragma once
// The process-wide log sink: formats each record once and hands the line to every output in
// order. A failing output is reported on standard error; the others still get the record.

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "services/log/log_outputs.h"
#include "support/log.h"

namespace zora::services::log {

class LogRouter final : public zora::log::Sink {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  explicit LogRouter(std::vector<std::unique_ptr<LogOutput>> outputs,
                     Clock clock = std::chrono::system_clock::now,
                     std::FILE* failureReports = stderr);

  void route(const LogRecord& record);
  void write(Level level, std::string_view target, std::string_view message) override;

 private:
  void reportFailure(const LogRecord& record, const std::string& error);

  std::vector<std::unique_ptr<LogOutput>> outputs_;
  Clock clock_;
  std::FILE* failureReports_;
};

}  // namespace zora::services::log
