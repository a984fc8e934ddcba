#pragma once
// Background jobs that belong to one owner. They run on a task pool (the shared one unless told
// otherwise); the owner stops the group before it goes away, which asks every job to stop and
// waits until none is left, so no job outlives what it references.

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <stop_token>

namespace zora {

class TaskPool;

class TaskGroup {
 public:
  // A job sees the group's stop token: long work checks it and ends early once it is set.
  using Job = std::function<void(std::stop_token)>;

  TaskGroup();
  explicit TaskGroup(TaskPool& pool) : pool_(pool) {}
  // Stops the group: see stopAndWait().
  ~TaskGroup();
  TaskGroup(const TaskGroup&) = delete;
  TaskGroup& operator=(const TaskGroup&) = delete;

  // Queues a job on the pool. False (and the job is dropped at once) once the group has stopped.
  // Any thread.
  bool spawn(Job job);

  // Refuses new jobs, sets the stop token and waits until every job spawned has returned. Jobs
  // still queued when it is called run with the token already set. Idempotent; never call it
  // from one of the group's own jobs.
  void stopAndWait();

  std::stop_token stopToken() const { return stop_.get_token(); }

 private:
  void finished();

  TaskPool& pool_;
  std::mutex mutex_;
  std::condition_variable idle_;
  std::size_t active_ = 0;
  bool stopped_ = false;
  std::stop_source stop_;
};

}  // namespace zora
