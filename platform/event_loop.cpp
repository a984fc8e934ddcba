#include "platform/event_loop.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "support/panic.h"

namespace zora::platform {
namespace {

// Ends the process as a panic at the entry point would: its message, then the panic status.
[[noreturn]] void endWithPanic(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
  } catch (...) {
    std::fputs("panicked with an unknown error\n", stderr);
  }
  std::fflush(stderr);
  std::_Exit(kPanicExitStatus);
}

}  // namespace

void EventLoop::enterRun() {
  mainThread_ = std::this_thread::get_id();
  running_ = true;
}

void EventLoop::leaveRun() {
  running_ = false;
  if (auto failure = std::exchange(failure_, nullptr)) std::rethrow_exception(failure);
}

void EventLoop::fail(std::exception_ptr failure) noexcept {
  if (!running_) endWithPanic(failure);
  failure_ = failure;
  exit(kPanicExitStatus);
}

}  // namespace zora::platform
