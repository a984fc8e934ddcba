/*
 * Prepares a posix_spawn() call from a command and turns the child's wait status into one number.
 * startProgram() hands the child's pid to the caller, who must wait for it. runProgram() does that
 * waiting itself: it blocks in waitpid() when no stop can ever be requested and polls otherwise.
 * Failures come back as the system's message text.
 */
#include "support/program_run.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

namespace zora {
namespace {

constexpr int kSignalStatusBase = 128;
// Polling starts fast for the short programs and slows down for the long ones.
constexpr auto kFirstPoll = std::chrono::microseconds(200);
constexpr auto kLongestPoll = std::chrono::milliseconds(50);

std::string systemMessage(int code) {
  return std::system_category().message(code);
}

// Expects the status of a child that has ended. SIGTERM is 15, so a program it ends gives 128 + 15
// = 143, the same number as a program that exits with 143 by itself.
int exitStatus(int status) {
  return WIFSIGNALED(status) ? kSignalStatusBase + WTERMSIG(status) : WEXITSTATUS(status);
}

std::expected<int, std::string> waitBlocking(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    // A signal handler may interrupt the wait while the child still runs, so EINTR only means
    // waiting again.
    if (errno != EINTR) return std::unexpected(systemMessage(errno));
  }
  return exitStatus(status);
}

// Waits while watching `stop`; polls because a child's end cannot be waited for together with a
// stop token.
std::expected<int, std::string> waitWatching(pid_t child, const std::stop_token& stop) {
  auto pause = std::chrono::duration_cast<std::chrono::microseconds>(kFirstPoll);
  bool signalled = false;
  while (true) {
    int status = 0;
    const pid_t ended = ::waitpid(child, &status, WNOHANG);
    if (ended == child) return exitStatus(status);
    if (ended < 0 && errno != EINTR) return std::unexpected(systemMessage(errno));
    // The child is not reaped yet, so its pid cannot belong to another process. A program that
    // ignores SIGTERM keeps this loop waiting.
    if (stop.stop_requested() && !signalled) {
      ::kill(child, SIGTERM);
      signalled = true;
    }
    std::this_thread::sleep_for(pause);
    // 200 µs, 400 µs and so on; the eighth doubling would give 51.2 ms and is cut to 50 ms. A stop
    // request is noticed only after the current pause.
    pause = std::min<std::chrono::microseconds>(pause * 2, kLongestPoll);
  }
}

}  // namespace

std::expected<pid_t, std::string> startProgram(std::span<const std::string> command,
                                               const ProgramSetup& setup) {
  if (command.empty()) return std::unexpected(systemMessage(ENOENT));
  std::vector<char*> argv;
  // The pointers lead into the strings of `command`, which must stay unchanged until the spawn
  // call returns.
  for (const std::string& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  if (setup.environment) {
    for (const std::string& entry : *setup.environment)
      envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
  }

  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  for (int stream = 0; stream < 3; ++stream) {
    if (setup.streams[stream] >= 0)
      posix_spawn_file_actions_adddup2(&files, setup.streams[stream], stream);
  }
  // After the streams are in place: nothing else of the application reaches the program.
  posix_spawn_file_actions_addclosefrom_np(&files, 3);
  if (setup.folder) posix_spawn_file_actions_addchdir_np(&files, setup.folder->c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  // A child inherits the signal mask, and an ignored SIGPIPE would stay ignored across exec, so
  // both are reset explicitly.
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  int flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (setup.ownProcessGroup) {
    // Group 0 stands for a new group whose id is the child's own pid.
    posix_spawnattr_setpgroup(&attributes, 0);
    flags |= POSIX_SPAWN_SETPGROUP;
  }
  posix_spawnattr_setflags(&attributes, static_cast<short>(flags));

  pid_t child = 0;
  const auto spawn = setup.lookup == ProgramLookup::ThroughPath ? posix_spawnp : posix_spawn;
  const int failure = spawn(&child, argv.front(), &files, &attributes, argv.data(),
                            setup.environment ? envp.data() : environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&files);
  // The spawn functions return the error number instead of setting errno.
  if (failure != 0) return std::unexpected(systemMessage(failure));
  return child;
}

std::expected<pid_t, std::string> startProgram(std::span<const std::string> command,
                                               ProgramLookup lookup) {
  return startProgram(command, ProgramSetup{.lookup = lookup});
}

std::expected<int, std::string> runProgram(std::span<const std::string> command,
                                           std::stop_token stop) {
  auto child = startProgram(command, ProgramLookup::ThroughPath);
  if (!child) return std::unexpected(child.error());
  return stop.stop_possible() ? waitWatching(*child, stop) : waitBlocking(*child);
}

}  // namespace zora
