/*
 * Checks that jobs run off the spawning thread, that a throwing job does not stop the later ones,
 * and that the shared pool runs work too.
 */
#include "support/task_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace zora {
namespace {

TEST(TaskPool, RunsEveryJobOffTheSpawningThreadAndSurvivesAThrowingJob) {
  std::atomic<int> ran{0};
  // Starts true and is only ever cleared, so a single job on the spawning thread fails the test.
  std::atomic<bool> sawOtherThread{true};
  const auto spawner = std::this_thread::get_id();
  {
    TaskPool pool(2);
    pool.spawn([] { throw std::runtime_error("job failed"); });
    for (int i = 0; i < 1000; ++i) {
      pool.spawn([&] {
        if (std::this_thread::get_id() == spawner) sawOtherThread = false;
        ++ran;
      });
    }
  }  // the destructor runs what was spawned
  EXPECT_EQ(ran, 1000);
  EXPECT_TRUE(sawOtherThread);
}

TEST(TaskPool, SharedPoolRunsJobs) {
  std::promise<int> done;
  TaskPool::shared().spawn([&] { done.set_value(42); });
  auto result = done.get_future();
  ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(result.get(), 42);
}

}  // namespace
}  // namespace zora
