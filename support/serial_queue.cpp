#include "support/serial_queue.h"

#include <utility>

#include "support/task_pool.h"

namespace zora {

bool SerialQueue::post(Job job) {
  {
    std::lock_guard lock(state_->mutex);
    state_->jobs.push_back(std::move(job));
    if (std::exchange(state_->draining, true)) return true;
  }
  if (group_.spawn([state = state_](std::stop_token stop) { drain(*state, stop); })) return true;
  std::deque<Job> dropped;
  {
    std::lock_guard lock(state_->mutex);
    dropped.swap(state_->jobs);
    state_->draining = false;
  }
  return false;  // the dropped jobs are destroyed outside the lock
}

void SerialQueue::drain(State& state, const std::stop_token& stop) {
  for (;;) {
    Job job;
    {
      std::lock_guard lock(state.mutex);
      if (state.jobs.empty()) {
        state.draining = false;
        return;
      }
      job = std::move(state.jobs.front());
      state.jobs.pop_front();
    }
    // A failing job must not stall the ones behind it.
    runReportingFailure([&] { job(stop); });
  }
}

}  // namespace zora
