#include "platform/event_loop.h"

#include <utility>

namespace zora::platform {

void EventLoop::guarded(const Job& job) {
  if (failure_) return;  // the loop is stopping for an earlier failure
  try {
    job();
  } catch (...) {
    failure_ = std::current_exception();
    exit(1);
  }
}

void EventLoop::rethrowFailure() {
  if (auto failure = std::exchange(failure_, nullptr)) std::rethrow_exception(failure);
}

}  // namespace zora::platform
