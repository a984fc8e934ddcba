#include "bridge/main_thread_reply.h"

namespace zora {

void ReplyKeeper::release(std::shared_ptr<platform::SchemeReply> reply) {
  if (loop_.isMainThread()) return;  // `reply` goes here
  {
    std::lock_guard lock(mutex_);
    parked_.push_back(std::move(reply));
  }
  // Refused once the loop has ended: the reply then stays parked until the keeper goes.
  loop_.post([keeper = weak_from_this()] {
    if (auto alive = keeper.lock()) alive->releaseParked();
  });
}

void ReplyKeeper::releaseParked() {
  std::vector<std::shared_ptr<platform::SchemeReply>> released;
  {
    std::lock_guard lock(mutex_);
    released.swap(parked_);
  }
}

}  // namespace zora
