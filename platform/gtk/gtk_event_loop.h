#pragma once
// The event loop on GTK's main loop. Posted jobs go through one queue of our own, so jobs that
// never ran are dropped (and their waiters released) when the loop ends, and later posts are
// refused.

#include <deque>
#include <mutex>

#include "platform/event_loop.h"

namespace zora::platform::gtk {

class GtkEventLoop final : public EventLoop {
 public:
  int run(Job onReady) override;
  bool post(Job job) override;
  void exit(int code) override;

 private:
  static int dispatch(void* self);
  bool drainBatch();  // true while jobs remain

  std::mutex mutex_;
  std::deque<Job> jobs_;
  bool dispatchScheduled_ = false;
  bool running_ = false;
  bool exiting_ = false;
  bool ended_ = false;
  int exitCode_ = 0;
};

}  // namespace zora::platform::gtk
