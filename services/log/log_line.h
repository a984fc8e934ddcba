#pragma once
// The text of a log line: "[date][time][target][LEVEL] message", always in UTC.

#include <chrono>
#include <string>

#include "services/log/log_record.h"

namespace zora::services::log {

std::string formatLine(const LogRecord& record, std::chrono::system_clock::time_point now);

}  // namespace zora::services::log
