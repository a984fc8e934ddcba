#include "services/updater/pkexec_runner.h"

#include <fmt/format.h>

#include <array>

#include "support/program_run.h"

namespace zora::services::updater {
namespace {

// pkexec's own statuses: the user dismissed the dialog, or was not authorised.
constexpr int kDismissed = 126;
constexpr int kNotAuthorised = 127;

}  // namespace

std::expected<void, std::string> PkexecRunner::run(const std::string& shellCommand,
                                                   std::stop_token stop) {
  const std::array<std::string, 4> command{"pkexec", "/bin/sh", "-c", shellCommand};
  // Stopping ends pkexec only while it still waits for the user: once authorised it has become
  // the administrator's shell, which this process may not signal, so a move under way finishes.
  auto status = runProgram(command, stop);
  if (!status) return std::unexpected(fmt::format("pkexec could not start: {}", status.error()));
  switch (*status) {
    case 0:
      return {};
    case kDismissed:
      return std::unexpected(std::string("the authorisation was dismissed"));
    case kNotAuthorised:
      return std::unexpected(std::string("the authorisation was refused"));
    default:
      return std::unexpected(fmt::format("the elevated move ended with status {}", *status));
  }
}

}  // namespace zora::services::updater
