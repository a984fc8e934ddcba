#pragma once
// Ending and relaunching the application: the exit request with a code, and the restart that
// starts a new instance and ends this one without waiting for the event loop.

#include <sys/types.h>

#include <cstdint>
#include <expected>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "bridge/service_plugin.h"
#include "services/process/process_end.h"
#include "services/process/start_record.h"

namespace zora::services::process {

// The code of the exit request a restart posts, so that observers can tell it from a quit.
inline constexpr int kRestartExitCode = std::numeric_limits<std::int32_t>::max();

// What the operations relaunch and how they end the process; tests replace both.
struct ProcessControl {
  std::function<const StartRecord&()> record = startRecord;
  std::function<void(int status)> end = endProcessNow;
};

// Asks the event loop to exit with `code`; the loop then ends the application with status 0.
// When the loop is gone, records "failed to exit: …" and ends the process with `code` at once.
void exitApp(AppHandle& app, int code, const ProcessControl& control = {});

// Starts the new instance for `record` with its arguments (the program path excepted). Nothing,
// when the record has no executable; the operating system's error when the start fails.
std::expected<std::optional<pid_t>, std::string> relaunch(const StartRecord& record);

// Posts the restart's exit request, starts the new instance and ends the process with status 0
// at once: the application's exit sequence does not run. Never returns with the real control.
void restartApp(AppHandle& app, const ProcessControl& control = {});

}  // namespace zora::services::process
