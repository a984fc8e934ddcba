#pragma once
// The asynchronous runtime: a fixed set of worker threads that run detached jobs. Jobs start in
// the order they were spawned, but with more than one worker they run side by side and may finish
// in any order; work that must stay in order goes through one SerialQueue.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zora {

// Runs the job; an exception it throws is reported on standard error and goes no further.
void runReportingFailure(const std::function<void()>& job);

class TaskPool {
 public:
  using Job = std::function<void()>;

  explicit TaskPool(unsigned threads);
  // Runs the jobs already spawned, then joins the workers.
  ~TaskPool();
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  // A job that throws is reported on standard error; the worker goes on.
  void spawn(Job job);

  // The process-wide pool, created on first use with at least two workers.
  static TaskPool& shared();

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace zora
