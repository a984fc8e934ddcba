/*
 * Puts the program path before the caller's arguments, making it the new process's first argument,
 * and has startProgram use that path as given.
 */
#include "services/process/child_start.h"

#include <vector>

#include "support/program_run.h"

namespace zora::services::process {

std::expected<pid_t, std::string> startChild(const std::filesystem::path& program,
                                             std::span<const std::string> arguments) {
  std::vector<std::string> command{program.string()};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return startProgram(command, ProgramLookup::AsGiven);
}

}  // namespace zora::services::process
