#pragma once
// The process-wide log facade: every component writes records (level, target, message) here.
// The log service installs the sink that routes them; until then records are dropped.

#include <expected>
#include <memory>
#include <string>
#include <string_view>

namespace zora::log {

enum class Level { Error = 1, Warn = 2, Info = 3, Debug = 4, Trace = 5 };

// Targets of the native components that write records.
inline constexpr std::string_view kCoreTarget = "app::core";
inline constexpr std::string_view kProcessTarget = "app::process";
inline constexpr std::string_view kUpdaterTarget = "app::updater";

class Sink {
 public:
  virtual ~Sink() = default;
  virtual void write(Level level, std::string_view target, std::string_view message) = 0;
};

// Installs the one process-wide sink; a second installation is refused.
std::expected<void, std::string> installSink(std::shared_ptr<Sink> sink);

void write(Level level, std::string_view target, std::string_view message);

// Tests only: forgets the installed sink so that another application in the same process can
// install its own. The old sink is kept alive for writers still using it.
void uninstallSinkForTests();

inline void error(std::string_view target, std::string_view message) {
  write(Level::Error, target, message);
}
inline void warn(std::string_view target, std::string_view message) {
  write(Level::Warn, target, message);
}
inline void info(std::string_view target, std::string_view message) {
  write(Level::Info, target, message);
}
inline void debug(std::string_view target, std::string_view message) {
  write(Level::Debug, target, message);
}

}  // namespace zora::log
