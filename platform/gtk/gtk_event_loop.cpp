#include "platform/gtk/gtk_event_loop.h"

#include <gtk/gtk.h>

#include <utility>

namespace zora::platform::gtk {

int GtkEventLoop::run(Job onReady) {
  enterRun();
  {
    std::lock_guard lock(mutex_);
    jobs_.push_front(std::move(onReady));
    running_ = true;
    if (!std::exchange(dispatchScheduled_, true)) g_idle_add(&GtkEventLoop::dispatch, this);
  }
  gtk_main();
  std::deque<Job> dropped;
  {
    std::lock_guard lock(mutex_);
    running_ = false;
    ended_ = true;
    dropped.swap(jobs_);
  }
  dropped.clear();  // outside the lock: a dropped job's destructor may post
  // Let GTK finish destroying what the last jobs released.
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  leaveRun();
  return exitCode_;
}

bool GtkEventLoop::post(Job job) {
  std::lock_guard lock(mutex_);
  if (ended_) return false;
  jobs_.push_back(std::move(job));
  // Before run() the queue only fills; run() schedules the first dispatch.
  if (running_ && !std::exchange(dispatchScheduled_, true)) {
    g_idle_add(&GtkEventLoop::dispatch, this);
  }
  return true;
}

void GtkEventLoop::exit(int code) {
  {
    std::lock_guard lock(mutex_);
    if (std::exchange(exiting_, true)) return;
    exitCode_ = code;
  }
  gtk_main_quit();
}

int GtkEventLoop::dispatch(void* self) {
  return static_cast<GtkEventLoop*>(self)->drainBatch() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

bool GtkEventLoop::drainBatch() {
  // A bounded batch per dispatch keeps input and drawing flowing under a flood of jobs.
  constexpr int kBatch = 64;
  for (int i = 0; i < kBatch; ++i) {
    Job job;
    {
      std::lock_guard lock(mutex_);
      if (jobs_.empty() || exiting_) {
        dispatchScheduled_ = false;
        return false;
      }
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    upcall(job);
  }
  return true;
}

}  // namespace zora::platform::gtk
