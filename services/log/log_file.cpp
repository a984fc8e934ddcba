/*
 * Prepares the log file and hands its open stream to a FileOutput, which closes it. The folder
 * must exist before the open, and the size check must come before it too, so that an oversized
 * file is out of the way when the new one is created. Size is checked only here, so the file can
 * pass the limit while it is in use.
 */
#include "services/log/log_file.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace zora::services::log {
namespace {

namespace fs = std::filesystem;

std::unexpected<std::string> systemError(const std::error_code& error) {
  return std::unexpected(error.message());
}

// Makes room for a new file when the old one is strictly larger than the limit.
std::expected<void, std::string> rotate(const LogFileOptions& options, const fs::path& file) {
  std::error_code error;
  if (!fs::exists(file, error)) return {};
  auto size = fs::file_size(file, error);
  if (error) return systemError(error);
  // With the default limit, a file of exactly 40000 bytes is kept and one of 40001 is rotated.
  if (size <= options.maxFileSize) return {};
  if (options.rotation == RotationMode::KeepOne) {
    if (!fs::remove(file, error)) return systemError(error);
    return {};
  }
  fs::path rotated = options.folder / rotatedFileName(options);
  // Stamps are only exact to the second, so the name may be taken. The older file moves to ".bak"
  // first, because a rename replaces an existing target.
  if (fs::exists(rotated, error)) {
    fs::rename(rotated, fs::path(rotated.string() + ".bak"), error);
    if (error) return systemError(error);
  }
  fs::rename(file, rotated, error);
  if (error) return systemError(error);
  return {};
}

}  // namespace

std::optional<long> systemLocalOffset(std::chrono::system_clock::time_point at) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
  std::tm local{};
  if (!localtime_r(&seconds, &local)) return std::nullopt;
  // Seconds east of UTC, with daylight saving at that moment included: 7200 for UTC+2.
  return local.tm_gmtoff;
}

std::string rotatedFileName(const LogFileOptions& options) {
  long offset = 0;
  if (options.timeZone == TimeZoneMode::Local) {
    offset = options.localOffset(options.now).value_or(0);
  }
  // Shifting the time and then splitting it as UTC yields local clock fields: 23:30:00 with an
  // offset of 3600 gives 00-30-00 on the next day.
  const std::time_t seconds = std::chrono::system_clock::to_time_t(options.now) + offset;
  std::tm t{};
  gmtime_r(&seconds, &t);
  return fmt::format("{}_{:04}-{:02}-{:02}_{:02}-{:02}-{:02}.log", options.name, t.tm_year + 1900,
                     t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
}

std::expected<std::unique_ptr<FileOutput>, std::string> openLogFile(const LogFileOptions& options) {
  std::error_code error;
  fs::create_directories(options.folder, error);
  if (error) return systemError(error);
  const fs::path file = options.folder / (options.name + ".log");
  if (auto rotated = rotate(options, file); !rotated) return std::unexpected(rotated.error());
  // Close-on-exec: programs the application starts must not inherit the log file.
  std::FILE* stream = std::fopen(file.c_str(), "ae");
  if (!stream) return std::unexpected(std::string(std::strerror(errno)));
  return std::make_unique<FileOutput>(stream);
}

}  // namespace zora::services::log
