// Background jobs owned by a group: the stop token, waiting for running and queued jobs, and the
// refusal once the group has stopped.

#include "support/task_group.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <stdexcept>
#include <thread>

#include "support/task_pool.h"

namespace zora {
namespace {

using namespace std::chrono_literals;
constexpr auto kPatience = 20s;

// Waits for the stop token, but never longer than the test's patience.
bool waitForStop(const std::stop_token& stop) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!stop.stop_requested()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

TEST(TaskGroup, ARunningJobSeesTheStopAndTheWaitEndsOnlyAfterIt) {
  TaskGroup group;
  std::promise<void> started;
  std::atomic<bool> sawStop{false}, returned{false};
  ASSERT_TRUE(group.spawn([&](std::stop_token stop) {
    started.set_value();
    sawStop = waitForStop(stop);
    std::this_thread::sleep_for(20ms);  // still busy after the stop was asked for
    returned = true;
  }));
  ASSERT_EQ(started.get_future().wait_for(kPatience), std::future_status::ready);
  group.stopAndWait();
  EXPECT_TRUE(sawStop);
  EXPECT_TRUE(returned);
}

TEST(TaskGroup, QueuedJobsRunWithTheStopAlreadySet) {
  TaskPool pool(1);
  TaskGroup group(pool);
  std::latch release(1);
  std::promise<void> blocking;
  ASSERT_TRUE(group.spawn([&](std::stop_token) {
    blocking.set_value();
    release.wait();
  }));
  ASSERT_EQ(blocking.get_future().wait_for(kPatience), std::future_status::ready);
  std::atomic<int> queuedRan{0}, queuedSawStop{0};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(group.spawn([&](std::stop_token stop) {
      ++queuedRan;
      if (stop.stop_requested()) ++queuedSawStop;
    }));
  }
  auto stopped = std::async(std::launch::async, [&] { group.stopAndWait(); });
  ASSERT_TRUE(waitForStop(group.stopToken()));
  EXPECT_EQ(stopped.wait_for(50ms), std::future_status::timeout) << "returned before the jobs";
  release.count_down();
  ASSERT_EQ(stopped.wait_for(kPatience), std::future_status::ready);
  EXPECT_EQ(queuedRan, 3);
  EXPECT_EQ(queuedSawStop, 3);
}

TEST(TaskGroup, AfterTheStopJobsAreRefusedAndDroppedAtOnce) {
  TaskGroup group;
  group.stopAndWait();
  auto captured = std::make_shared<int>(0);
  std::weak_ptr<int> watch = captured;
  std::atomic<bool> ran{false};
  EXPECT_FALSE(
      group.spawn([&ran, captured = std::move(captured)](std::stop_token) { ran = true; }));
  EXPECT_TRUE(watch.expired()) << "the refused job must not be kept";
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(ran);
  group.stopAndWait();  // a second stop is harmless
}

TEST(TaskGroup, AJobThatThrowsStillCountsAsFinished) {
  TaskGroup group;
  ASSERT_TRUE(group.spawn([](std::stop_token) { throw std::runtime_error("job failed"); }));
  auto stopped = std::async(std::launch::async, [&] { group.stopAndWait(); });
  EXPECT_EQ(stopped.wait_for(kPatience), std::future_status::ready);
}

TEST(TaskGroup, AJobCountsAsFinishedOnlyOnceWhatItCapturedIsGone) {
  // A capture whose destructor still reaches the owner: it must run before the wait ends and the
  // owner may go.
  struct Owner {
    std::atomic<bool> alive{true};
    std::atomic<bool> seenAliveByCapture{false};
  };
  struct Capture {
    std::shared_ptr<Owner> owner;
    ~Capture() {
      std::this_thread::sleep_for(20ms);
      owner->seenAliveByCapture = owner->alive.load();
    }
  };
  auto owner = std::make_shared<Owner>();
  {
    TaskGroup group;
    auto capture = std::make_shared<Capture>(owner);
    ASSERT_TRUE(group.spawn([capture = std::move(capture)](std::stop_token) {}));
    group.stopAndWait();
    owner->alive = false;
  }
  EXPECT_TRUE(owner->seenAliveByCapture);
}

}  // namespace
}  // namespace zora
