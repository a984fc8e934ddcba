#pragma once
// Runs a program found through PATH and waits for it to end. No shell is involved: every
// argument reaches the program as it stands.

#include <expected>
#include <span>
#include <stop_token>
#include <string>

namespace zora {

// Runs `command` (the program's name or path, then its arguments). The program inherits the
// environment, the current folder and the standard streams, and no other open file. Returns its
// exit status, or 128 plus the signal that ended it; fails with the system's message when it
// cannot be started. When `stop` is requested while it runs, the program is sent SIGTERM once and
// still waited for.
std::expected<int, std::string> runProgram(std::span<const std::string> command,
                                           std::stop_token stop = {});

}  // namespace zora
