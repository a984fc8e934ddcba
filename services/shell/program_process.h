#pragma once
// A program started for the page: no shell, its arguments each as one argument, in a process
// group of its own, with pipes to its three standard streams and no other file of the
// application. Waiting for it and killing it are safe together: the process id is never signalled
// once it has been reaped, so a reused id is never hit.

#include <sys/types.h>

#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "support/unique_fd.h"

namespace zora::services::shell {

struct ProgramCommand {
  std::string program;
  std::vector<std::string> arguments;
  std::optional<std::string> folder;
  std::vector<std::string> environment;  // "NAME=value" entries, the whole environment
};

// How a program ended: its exit code, or the signal that ended it.
struct ExitStatus {
  std::optional<int> code;
  std::optional<int> signal;
};

class ChildProcess {
 public:
  explicit ChildProcess(pid_t pid) : pid_(pid) {}
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }

  // Blocks until the program ends, then reaps it. Call it from one thread only.
  std::expected<ExitStatus, std::string> waitForExit();

  // SIGKILL to the program's process group, unless the program has been reaped already. Fails
  // with the system's message.
  std::expected<void, std::string> kill();

 private:
  const pid_t pid_;
  std::mutex mutex_;  // held while the program is reaped or signalled
  bool reaped_ = false;
};

struct PipedProgram {
  std::shared_ptr<ChildProcess> process;
  UniqueFd input;   // the program's standard input
  UniqueFd output;  // its standard output
  UniqueFd error;   // its standard error
};

// Starts the program; fails with the system's message.
std::expected<PipedProgram, std::string> startPiped(const ProgramCommand& command);

struct CompletedRun {
  ExitStatus status;
  std::string output;
  std::string error;
};

// Starts the program with its input at end, reads both outputs to their end and waits for it.
// When `stop` is requested first, the program is killed and its end still waited for.
std::expected<CompletedRun, std::string> runToEnd(const ProgramCommand& command,
                                                  std::stop_token stop);

}  // namespace zora::services::shell
