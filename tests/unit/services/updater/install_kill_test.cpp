// An installation killed at any moment leaves a whole bundle at the bundle path: the previous one
// or the new one, never nothing and never a mixture. Each run installs in a child process over a
// fresh copy of the previous bundle and is killed with SIGKILL at a random moment.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <map>
#include <random>
#include <thread>

#include "services/updater/install_steps.h"
#include "services/updater/pkexec_runner.h"
#include "tests/unit/services/updater/bundle_fixture.h"

namespace zora::services::updater {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testing::BundleShape;
using testing::bundleState;
using testing::kOldBundle;
using zora::testing::TemporaryDirectory;

constexpr int kKills = 200;
// Big enough that an installation takes a few tens of milliseconds.
const BundleShape kBigNewBundle{.marker = "new", .files = 256, .fileSize = 8 * 1024};

class InstallKillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::writeBundle(root_.path() / "template", kOldBundle);
    fs::create_directories(bundle().parent_path());
  }

  fs::path bundle() const { return root_.path() / "Applications" / "X.app"; }
  fs::path temp() const { return root_.path() / "tmp"; }

  // A fresh copy of the previous bundle, and an empty temporary folder.
  void reset() {
    fs::remove_all(bundle());
    fs::remove_all(temp());
    fs::create_directories(temp());
    fs::copy(root_.path() / "template", bundle(),
             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  }

  // The child only installs and ends: no test machinery runs in it. It leads a process group of
  // its own, so that a kill also ends the `touch` it may have started: left running, that could
  // recreate the bundle path as an empty file after the next reset.
  pid_t startInstall() {
    const pid_t child = ::fork();
    if (child == 0) {
      ::setpgid(0, 0);
      SystemFileSystem files;
      PkexecRunner elevated;
      const auto installed =
          installWith(package_, bundle(), {.files = files, .elevated = elevated, .temp = temp()});
      ::_exit(installed ? 0 : 1);
    }
    if (child > 0) ::setpgid(child, child);  // before any kill, whichever of the two runs first
    return child;
  }

  // Waits at most `limit` for the child; kills it when the time is up.
  std::optional<int> waitFor(pid_t child, std::chrono::seconds limit) {
    const auto deadline = Clock::now() + limit;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
      if (Clock::now() > deadline) {
        ::kill(-child, SIGKILL);
        ::waitpid(child, &status, 0);
        return std::nullopt;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return status;
  }

  std::string state() const {
    const BundleShape shapes[] = {kOldBundle, kBigNewBundle};
    return bundleState(bundle(), shapes);
  }

  TemporaryDirectory root_;
  const std::vector<std::uint8_t> package_ = testing::bundlePackage("X.app", kBigNewBundle);
};

TEST_F(InstallKillTest, TheBundlePathAlwaysHoldsAWholeBundle) {
  // Undisturbed runs give the window in which the kills land.
  Clock::duration longest{};
  for (int run = 0; run < 3; ++run) {
    reset();
    const auto start = Clock::now();
    const pid_t child = startInstall();
    ASSERT_GT(child, 0);
    const auto status = waitFor(child, std::chrono::seconds(30));
    longest = std::max(longest, Clock::now() - start);
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    ASSERT_EQ(state(), "new");
  }

  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 generator(seed);
  const auto window = std::chrono::duration_cast<std::chrono::microseconds>(longest * 5 / 4);
  std::uniform_int_distribution<long> moment(0, window.count());
  std::map<std::string, int> outcomes;
  for (int kill = 0; kill < kKills; ++kill) {
    reset();
    const pid_t child = startInstall();
    ASSERT_GT(child, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(moment(generator)));
    ::kill(-child, SIGKILL);
    ASSERT_TRUE(waitFor(child, std::chrono::seconds(30)));
    const std::string found = state();
    ASSERT_TRUE(found == "old" || found == "new") << "kill " << kill << ": " << found;
    ++outcomes[found];
    // Working directories left behind: the kill landed inside the installation.
    if (!fs::is_empty(temp())) ++outcomes["midway"];
  }
  std::cout << "[ kills    ] " << kKills << " within " << window.count() << " us: old "
            << outcomes["old"] << ", new " << outcomes["new"] << ", inside the installation "
            << outcomes["midway"] << "\n";
  // Kills landed both before and after the swap.
  EXPECT_GT(outcomes["old"], 0);
  EXPECT_GT(outcomes["new"], 0);
}

}  // namespace
}  // namespace zora::services::updater
