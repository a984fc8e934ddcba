/*
 * Spawns a program with its output on a pipe and follows it to its end. Reading buffers chunks and
 * hands out lines, checking on the process whenever the pipe is quiet; waiting polls until the
 * exit status is collected or the deadline passes. Both share the recorded exit, so a process is
 * collected once.
 */
#include "bench/webview/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

namespace zora::bench {
namespace {

// The pointers borrow from the strings, which must stay alive and unchanged until the spawn; the
// closing null ends the list as exec requires.
std::vector<char*> pointers(const std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (const auto& text : texts) out.push_back(const_cast<char*>(text.c_str()));
  out.push_back(nullptr);
  return out;
}

// Checks on the child this often while its output is quiet.
constexpr auto kPollSlice = std::chrono::milliseconds(100);

}  // namespace

std::expected<ChildProcess, std::string> ChildProcess::start(
    const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) return std::unexpected(std::strerror(errno));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copy on standard output loses the close-on-exec flag, while both original pipe ends close
  // in the child. The parent closes its write end too, or it would never see the end of the
  // output.
  posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // Group 0 makes the child's pid its group id, which lets endGroup signal the group through the
  // negative pid.
  posix_spawnattr_setpgroup(&attributes, 0);
  auto args = pointers(argv);
  auto env = pointers(environment);
  pid_t pid = 0;
  int failed = posix_spawn(&pid, args[0], &actions, &attributes, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(pipe[1]);
  if (failed != 0) {
    ::close(pipe[0]);
    return std::unexpected(argv[0] + ": " + std::strerror(failed));
  }
  return ChildProcess(pid, pipe[0]);
}

// The emptied source holds pid 0 and descriptor -1, so its destructor neither waits nor closes.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, 0)),
      output_(std::exchange(other.output_, -1)),
      buffer_(std::move(other.buffer_)),
      exited_(other.exited_),
      status_(other.status_) {}

ChildProcess::~ChildProcess() {
  if (pid_ > 0) wait(Clock::now());
  if (output_ >= 0) ::close(output_);
}

std::optional<std::string> ChildProcess::readLine(Clock::time_point deadline) {
  for (;;) {
    if (auto end = buffer_.find('\n'); end != std::string::npos) {
      std::string line = buffer_.substr(0, end);
      buffer_.erase(0, end + 1);
      return line;
    }
    if (output_ < 0) return std::nullopt;
    const auto now = Clock::now();
    if (now >= deadline) return std::nullopt;
    auto slice = std::min<Clock::duration>(deadline - now, kPollSlice);
    pollfd ready{output_, POLLIN, 0};
    // Rounding up keeps a remainder such as 0.4 ms from becoming a zero timeout that would spin.
    int timeout = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(slice).count());
    if (::poll(&ready, 1, timeout) > 0) {
      char chunk[4096];
      ssize_t got = ::read(output_, chunk, sizeof chunk);
      if (got > 0) {
        buffer_.append(chunk, static_cast<std::size_t>(got));
        continue;
      }
    } else if (!reap(WNOHANG)) {
      continue;  // quiet and still running
    }
    // The end of its output, or it ended while the processes it started keep the pipe open.
    if (Clock::now() < deadline && ::poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN)) continue;
    ::close(std::exchange(output_, -1));
    // A last line without a newline is still returned; the next call finds the output closed and
    // returns nothing.
    if (!buffer_.empty()) return std::exchange(buffer_, {});
  }
}

int ChildProcess::wait(Clock::time_point deadline) {
  while (!reap(WNOHANG)) {
    if (Clock::now() >= deadline) {
      endGroup();
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return status_;
}

// Returns true once nothing is left to collect. A death by signal becomes 128 plus its number, so
// SIGKILL (9) gives 137.
bool ChildProcess::reap(int options) {
  if (exited_ || pid_ <= 0) return true;
  int status = 0;
  if (::waitpid(pid_, &status, options) != pid_) return false;
  exited_ = true;
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return true;
}

void ChildProcess::endGroup() {
  ::kill(-pid_, SIGTERM);
  const auto grace = Clock::now() + std::chrono::seconds(5);
  while (!reap(WNOHANG) && Clock::now() < grace) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // After five seconds of grace the group is killed outright, and the blocking wait then collects
  // the child.
  if (!exited_) {
    ::kill(-pid_, SIGKILL);
    reap(0);
  }
}

}  // namespace zora::bench
