#pragma once
// Starts programs, and runs one found through PATH to its end. No shell is involved: every
// argument reaches the program as it stands.

#include <sys/types.h>

#include <array>
#include <expected>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

namespace zora {

// Where the program named first in a command is looked for.
enum class ProgramLookup { ThroughPath, AsGiven };

// How a program is started beyond its command line; the defaults inherit from the application.
struct ProgramSetup {
  ProgramLookup lookup = ProgramLookup::ThroughPath;
  // The descriptors that become the program's standard input, output and error; -1 inherits
  // the application's.
  std::array<int, 3> streams{-1, -1, -1};
  // The working folder; none keeps the application's.
  std::optional<std::string> folder;
  // The whole environment as "NAME=value" entries; none inherits the application's.
  std::optional<std::vector<std::string>> environment;
  // A process group of its own, so that the program and what it starts can be ended together.
  bool ownProcessGroup = false;
};

// Starts `command` (the program, then its arguments) and returns without waiting for it. The
// program gets no open file of the application beyond its three standard streams, and the
// default signal state whatever the calling thread blocks. Fails with the system's message (a
// working folder that does not exist among them).
std::expected<pid_t, std::string> startProgram(std::span<const std::string> command,
                                               const ProgramSetup& setup);
// As above, inheriting the environment, the current folder and the standard streams.
std::expected<pid_t, std::string> startProgram(std::span<const std::string> command,
                                               ProgramLookup lookup);

// Runs `command`, its program found through PATH, started as startProgram() starts it. Returns its
// exit status, or 128 plus the signal that ended it; fails with the system's message when it
// cannot be started. When `stop` is requested while it runs, the program is sent SIGTERM once and
// still waited for.
std::expected<int, std::string> runProgram(std::span<const std::string> command,
                                           std::stop_token stop = {});

}  // namespace zora
