#pragma once
// Turns a page's request to run a program into what to start: the allowed program it names,
// the arguments its rules admit, the working folder, the environment and the output form.

#include <expected>
#include <filesystem>
#include <span>
#include <string>

#include "services/shell/allowed_program.h"
#include "services/shell/output_mode.h"
#include "services/shell/program_match.h"
#include "services/shell/program_process.h"
#include "services/shell/run_options.h"

namespace zora::services::shell {

// Where external programs come from: the configuration's list and the running executable.
struct SidecarSource {
  std::span<const std::string> configured;
  std::filesystem::path executable;
};

struct PreparedProgram {
  ProgramCommand command;
  OutputMode output;
};

// A request that no allowed program admits fails with "program not allowed on the configured
// shell scope: {program}" (the matching error itself goes to standard error), or, with the
// sidecar option, with the matching error.
std::expected<PreparedProgram, std::string> prepareProgram(std::span<const AllowedProgram> allowed,
                                                           const std::string& program,
                                                           const ArgumentForm& arguments,
                                                           const RunOptions& options,
                                                           const SidecarSource& sidecars);

}  // namespace zora::services::shell
