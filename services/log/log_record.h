#pragma once
// One log record as the router sees it, and the page's level numbers.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "support/log.h"

namespace zora::services::log {

using zora::log::Level;

struct LogRecord {
  Level level = Level::Info;
  std::string target;
  std::string message;
  // Sent by the page; carried but never printed.
  std::optional<std::string> file{};
  std::optional<std::uint32_t> line{};
  std::map<std::string, std::string> keyValues{};
};

// The page numbers its levels the other way round: 1 is Trace, 5 is Error.
inline int pageLevelNumber(Level level) {
  return 6 - static_cast<int>(level);
}
inline std::optional<Level> levelFromPageNumber(std::int64_t number) {
  if (number < 1 || number > 5) return std::nullopt;
  return static_cast<Level>(6 - number);
}

const char* levelName(Level level);

}  // namespace zora::services::log
