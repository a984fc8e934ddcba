// Jobs that run one at a time in the order they were posted, on a group's pool.

#include "support/serial_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/task_pool.h"

namespace zora {
namespace {

// Four threads post 2000 jobs each to a pool of four workers, so the jobs could overlap if the
// queue did not hold them apart.
TEST(SerialQueue, ManyJobsFromSeveralThreadsRunOneAtATimeInPostOrder) {
  TaskPool pool(4);
  TaskGroup group(pool);
  SerialQueue queue(group);
  constexpr int kThreads = 4, kJobsEach = 2000;
  std::mutex mutex;
  std::vector<std::vector<int>> seen(kThreads);
  std::atomic<int> running{0}, overlaps{0};
  {
    // Leaving this scope joins the posting threads. All posts are therefore made before
    // stopAndWait, after which the group refuses work.
    std::vector<std::jthread> posters;
    for (int t = 0; t < kThreads; ++t) {
      posters.emplace_back([&, t] {
        for (int i = 0; i < kJobsEach; ++i) {
          queue.post([&, t, i](std::stop_token) {
            // fetch_add returns the count before the increment, so anything but 0 means another
            // job is between this line and the decrement below.
            if (running.fetch_add(1) != 0) ++overlaps;
            {
              std::lock_guard lock(mutex);
              seen[t].push_back(i);
            }
            running.fetch_sub(1);
          });
        }
      });
    }
  }
  group.stopAndWait();
  EXPECT_EQ(overlaps, 0);
  for (int t = 0; t < kThreads; ++t) {
    // Order is checked per poster because the threads may interleave freely. The full count shows
    // that stopAndWait lets jobs already queued run instead of dropping them.
    ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kJobsEach)) << "poster " << t;
    EXPECT_TRUE(std::ranges::is_sorted(seen[t])) << "poster " << t << " out of order";
  }
}

// The vector needs no lock: the jobs run one after another, and it is read only after stopAndWait.
TEST(SerialQueue, AFailingJobDoesNotHoldBackTheOnesBehindIt) {
  TaskGroup group;
  SerialQueue queue(group);
  std::vector<int> ran;
  queue.post([&](std::stop_token) { ran.push_back(1); });
  queue.post([](std::stop_token) { throw std::runtime_error("job failed"); });
  queue.post([&](std::stop_token) { ran.push_back(3); });
  group.stopAndWait();
  EXPECT_EQ(ran, (std::vector<int>{1, 3}));
}

TEST(SerialQueue, OnceTheGroupRefusesWorkPostsAreRefused) {
  TaskGroup group;
  SerialQueue queue(group);
  group.stopAndWait();
  bool ran = false;
  EXPECT_FALSE(queue.post([&](std::stop_token) { ran = true; }));
  // Posting again checks that the first refusal did not leave the queue in a state that accepts
  // later jobs.
  EXPECT_FALSE(queue.post([&](std::stop_token) { ran = true; }));
  EXPECT_FALSE(ran);
}

// With one worker, most of the hundred jobs are likely still waiting when the queue is destroyed.
// They capture only ran, which outlives them, so whatever the queue needs to run them must not die
// with it.
TEST(SerialQueue, TheQueueMayGoBeforeItsJobsHaveRun) {
  TaskPool pool(1);
  TaskGroup group(pool);
  std::atomic<int> ran{0};
  {
    SerialQueue queue(group);
    for (int i = 0; i < 100; ++i) queue.post([&](std::stop_token) { ++ran; });
  }
  group.stopAndWait();
  EXPECT_EQ(ran, 100);
}

}  // namespace
}  // namespace zora
