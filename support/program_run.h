#pragma once
// Starts programs, and runs one found through PATH to its end. No shell is involved: every
// argument reaches the program as it stands.

#include <sys/types.h>

#include <expected>
#include <span>
#include <stop_token>
#include <string>

namespace zora {

// Where the program named first in a command is looked for.
enum class ProgramLookup { ThroughPath, AsGiven };

// Starts `command` (the program, then its arguments) and returns without waiting for it. The
// program inherits the environment, the current folder and the standard streams, no other open
// file, and the default signal state whatever the calling thread blocks. Fails with the system's
// message.
std::expected<pid_t, std::string> startProgram(std::span<const std::string> command,
                                               ProgramLookup lookup);

// Runs `command`, its program found through PATH, started as startProgram() starts it. Returns its
// exit status, or 128 plus the signal that ended it; fails with the system's message when it
// cannot be started. When `stop` is requested while it runs, the program is sent SIGTERM once and
// still waited for.
std::expected<int, std::string> runProgram(std::span<const std::string> command,
                                           std::stop_token stop = {});

}  // namespace zora
