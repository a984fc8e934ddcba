#pragma once
// A program the driver starts in a process group of its own, with its standard output read line
// by line, every wait bounded, and the whole group ended on the way out.

#include <sys/types.h>

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace zora::bench {

class ChildProcess {
 public:
  using Clock = std::chrono::steady_clock;

  // Starts `argv` with `environment` (NAME=value entries) as its whole environment.
  static std::expected<ChildProcess, std::string> start(
      const std::vector<std::string>& argv, const std::vector<std::string>& environment);
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&&) = delete;
  ~ChildProcess();

  // The next whole line of its output, without the newline; nothing once it has ended and its
  // output is read, or at the deadline.
  std::optional<std::string> readLine(Clock::time_point deadline);

  // Waits for it to end until the deadline, then ends its group; returns its exit status, or -1
  // when it had to be ended.
  int wait(Clock::time_point deadline);

 private:
  ChildProcess(pid_t pid, int output) : pid_(pid), output_(output) {}
  bool reap(int options);
  void endGroup();

  pid_t pid_;
  int output_;
  std::string buffer_;
  bool exited_ = false;
  int status_ = -1;
};

}  // namespace zora::bench
