// Running a program and waiting for it: its status, what it inherits, and stopping it.

#include "support/program_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <thread>

namespace zora {
namespace {

std::expected<int, std::string> shell(const std::string& script, std::stop_token stop = {}) {
  const std::array<std::string, 3> command{"sh", "-c", script};
  return runProgram(command, stop);
}

TEST(RunProgram, ReportsTheExitStatusOrTheEndingSignal) {
  const struct {
    const char* script;
    int status;
  } cases[] = {{"exit 0", 0}, {"exit 3", 3}, {"kill -9 $$", 128 + 9}, {"kill -15 $$", 128 + 15}};
  for (const auto& item : cases) {
    auto status = shell(item.script);
    ASSERT_TRUE(status) << item.script;
    EXPECT_EQ(*status, item.status) << item.script;
  }
  // The same while watching a stop token that is never set.
  std::stop_source unused;
  EXPECT_EQ(shell("exit 5", unused.get_token()), 5);
}

TEST(RunProgram, FailsWithTheSystemsMessageWhenTheProgramIsMissing) {
  const std::array<std::string, 1> command{"zora-no-such-program"};
  auto status = runProgram(command);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error(), "No such file or directory");
}

TEST(RunProgram, TheProgramInheritsNoDescriptorBeyondTheStandardStreams) {
  const int open = ::open("/dev/null", O_RDONLY);  // no O_CLOEXEC: it would be inherited
  ASSERT_GE(open, 3);
  EXPECT_EQ(shell("[ -e /proc/self/fd/" + std::to_string(open) + " ] && exit 1; exit 0"), 0);
  EXPECT_EQ(shell("[ -e /proc/self/fd/2 ] && exit 0; exit 1"), 0);
  ::close(open);
}

TEST(RunProgram, AStopRequestEndsTheProgramWithSigterm) {
  std::stop_source stop;
  std::jthread requester([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop.request_stop();
  });
  // exec: the shell becomes sleep, which SIGTERM ends.
  EXPECT_EQ(shell("exec sleep 30", stop.get_token()), 128 + 15);
}

}  // namespace
}  // namespace zora
