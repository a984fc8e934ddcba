#pragma once
// Starts a new instance of the application as a plain child process: it inherits the
// environment, the current folder and the standard streams, and nothing else that is open.

#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <span>
#include <string>

namespace zora::services::process {

// Starts `program` with `arguments` (the program path is added as the first one) and returns
// without waiting for it; fails with the operating system's error text.
std::expected<pid_t, std::string> startChild(const std::filesystem::path& program,
                                             std::span<const std::string> arguments);

}  // namespace zora::services::process
