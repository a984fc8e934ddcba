#pragma once
// Running a prepared program to its end and answering with its `RunResult`: exit code, signal,
// and both outputs in the requested form.

#include <expected>
#include <stop_token>
#include <string>

#include "services/shell/program_preparation.h"

namespace zora::services::shell {

// {"code", "signal", "stdout", "stderr"} as JSON text, in that order. Fails when the program
// cannot be started or an output does not decode.
std::expected<std::string, std::string> runToResult(const PreparedProgram& prepared,
                                                    std::stop_token stop);

}  // namespace zora::services::shell
