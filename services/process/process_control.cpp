#include "services/process/process_control.h"

#include <span>

#include "services/process/child_start.h"
#include "services/process/relaunch_program.h"
#include "support/log.h"

namespace zora::services::process {
namespace {

constexpr std::string_view kLoopGone = "the event loop has ended and takes no more requests";

}  // namespace

void exitApp(AppHandle& app, int code, const ProcessControl& control) {
  if (app.requestExit(code)) return;
  // The loop refuses requests only once it has ended, and then the application's own exit
  // sequence is already cleaning up on the main thread; cleaning up here too would race it.
  log::error(log::kCoreTarget, "failed to exit: " + std::string(kLoopGone));
  control.end(code);
}

std::expected<std::optional<pid_t>, std::string> relaunch(const StartRecord& record) {
  if (!record.executable) return std::nullopt;
  std::span<const std::string> arguments = record.arguments;
  if (!arguments.empty()) arguments = arguments.subspan(1);
  auto child = startChild(relaunchProgram(*record.executable), arguments);
  if (!child) return std::unexpected(child.error());
  return *child;
}

void restartApp(AppHandle& app, const ProcessControl& control) {
  // Refused only when the loop has ended, whose exit sequence cleans up (see exitApp).
  app.requestExit(kRestartExitCode);
  if (auto started = relaunch(control.record()); !started) {
    log::error(log::kProcessTarget, "failed to restart app: " + started.error());
  }
  control.end(0);
}

}  // namespace zora::services::process
