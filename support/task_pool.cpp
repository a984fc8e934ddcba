/*
 * Worker threads share one queue guarded by one mutex. A spawned job is appended and one sleeper
 * is woken; a worker takes the front job and runs it after releasing the lock, so jobs can spawn
 * others. Destruction sets the stop flag, wakes all workers and joins them.
 */
#include "support/task_pool.h"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace zora {

void runReportingFailure(const std::function<void()>& job) {
  try {
    job();
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "a background task failed: %s\n", failure.what());
  } catch (...) {
    std::fputs("a background task failed\n", stderr);
  }
}

TaskPool::TaskPool(unsigned threads) {
  workers_.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
}

TaskPool::~TaskPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& worker : workers_) worker.join();
}

void TaskPool::spawn(Job job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

TaskPool& TaskPool::shared() {
  // Never destroyed: detached jobs may still be running while the process ends.
  static TaskPool* pool = new TaskPool(std::max(2u, std::thread::hardware_concurrency()));
  return *pool;
}

void TaskPool::work() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
      // An empty queue here means the wait ended because of stopping_; while jobs remain, a
      // stopping pool still runs them.
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    runReportingFailure(job);
  }
}

}  // namespace zora
