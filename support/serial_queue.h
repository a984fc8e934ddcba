#pragma once
// Jobs that must run one at a time and in the order they were posted, on an owner's TaskGroup:
// one background job drains the queue, and a new one starts only when the queue had run dry.

#include <deque>
#include <memory>
#include <mutex>

#include "support/task_group.h"

namespace zora {

class SerialQueue {
 public:
  using Job = TaskGroup::Job;

  // The group must outlive every post() call; the queue itself may go first.
  explicit SerialQueue(TaskGroup& group) : group_(group), state_(std::make_shared<State>()) {}

  // Queues the job behind those posted before it. False once the group refuses work: the job
  // and any still waiting are then dropped. Any thread.
  bool post(Job job);

 private:
  struct State {
    std::mutex mutex;
    std::deque<Job> jobs;
    bool draining = false;
  };
  static void drain(State& state, const std::stop_token& stop);

  TaskGroup& group_;
  // Shared with the draining job, which may outlive the queue.
  std::shared_ptr<State> state_;
};

}  // namespace zora
