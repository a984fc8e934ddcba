#include "support/task_group.h"

#include <utility>

#include "support/task_pool.h"

namespace zora {

TaskGroup::TaskGroup() : pool_(TaskPool::shared()) {}

TaskGroup::~TaskGroup() {
  stopAndWait();
}

bool TaskGroup::spawn(Job job) {
  {
    std::lock_guard lock(mutex_);
    if (stopped_) return false;
    ++active_;
  }
  // Marks the job finished however it ends, even when the pool reports its exception, and only
  // after the job and everything it captured are gone: the owner may go the moment the count
  // reaches zero.
  struct Finished {
    TaskGroup* group;
    ~Finished() { group->finished(); }
  };
  auto run = [this, job = std::move(job)]() mutable {
    Finished finished{this};
    // Taken out of the capture, so nothing of it is left for the pool to destroy later.
    Job running = std::exchange(job, nullptr);
    running(stop_.get_token());
  };
  try {
    pool_.spawn(std::move(run));
  } catch (...) {
    finished();  // never queued: nothing will report it
    throw;
  }
  return true;
}

void TaskGroup::stopAndWait() {
  std::unique_lock lock(mutex_);
  stopped_ = true;
  stop_.request_stop();
  idle_.wait(lock, [this] { return active_ == 0; });
}

void TaskGroup::finished() {
  std::lock_guard lock(mutex_);
  if (--active_ == 0) idle_.notify_all();
}

}  // namespace zora
