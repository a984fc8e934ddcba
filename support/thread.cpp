/*
 * Starts a pthread on a ThreadStart that the caller owns, joins it, and hands back whatever
 * exception the job left in the outcome.
 */
#include "support/thread.h"

#include <pthread.h>

#include <cstring>
#include <memory>

namespace zora {
namespace {

struct ThreadStart {
  std::string name;
  std::function<void()> job;
  ThreadOutcome outcome;
};

void* threadMain(void* arg) {
  auto* start = static_cast<ThreadStart*>(arg);
  // Linux limits thread names to 15 characters.
  pthread_setname_np(pthread_self(), start->name.substr(0, 15).c_str());
  try {
    start->job();
  } catch (...) {
    // An exception leaving a thread's start function would terminate the process, so it is stored
    // for the caller.
    start->outcome.failure = std::current_exception();
  }
  return nullptr;
}

}  // namespace

std::expected<ThreadOutcome, std::string> runOnThreadAndJoin(const std::string& name,
                                                             std::size_t stackBytes,
                                                             std::function<void()> job) {
  auto start = std::make_unique<ThreadStart>(ThreadStart{name, std::move(job), {}});
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  int rc = pthread_attr_setstacksize(&attr, stackBytes);
  pthread_t thread{};
  if (rc == 0) rc = pthread_create(&thread, &attr, threadMain, start.get());
  pthread_attr_destroy(&attr);
  if (rc != 0) return std::unexpected(std::string(std::strerror(rc)));
  // The thread only borrows start, so the join must come before the outcome is moved out and start
  // is destroyed.
  pthread_join(thread, nullptr);
  return std::move(start->outcome);
}

}  // namespace zora
