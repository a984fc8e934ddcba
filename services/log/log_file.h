#pragma once
// Opening the log file at start: the folder is created, an oversized file from earlier runs is
// deleted (keep-one) or renamed aside (keep-all), and the file is opened for appending.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "services/log/log_outputs.h"

namespace zora::services::log {

enum class RotationMode { KeepOne, KeepAll };
enum class TimeZoneMode { Utc, Local };

inline constexpr std::uint64_t kMaxLogFileSize = 40000;

// The local time zone's offset from UTC in seconds at a moment, when it can be determined.
using LocalOffset = std::function<std::optional<long>(std::chrono::system_clock::time_point)>;
std::optional<long> systemLocalOffset(std::chrono::system_clock::time_point at);

struct LogFileOptions {
  std::filesystem::path folder{};
  std::string name;  // the file is name + ".log"
  std::uint64_t maxFileSize = kMaxLogFileSize;
  RotationMode rotation = RotationMode::KeepOne;
  TimeZoneMode timeZone = TimeZoneMode::Utc;
  std::chrono::system_clock::time_point now = std::chrono::system_clock::now();
  LocalOffset localOffset = systemLocalOffset;
};

// The name an oversized file is renamed to in keep-all mode: "{name}_{stamp}.log" with the stamp
// as year-month-day_hour-minute-second; local time falls back to UTC without a known offset.
std::string rotatedFileName(const LogFileOptions& options);

// Failures carry the operating system's error text.
std::expected<std::unique_ptr<FileOutput>, std::string> openLogFile(const LogFileOptions& options);

}  // namespace zora::services::log
