#pragma once
// The application event loop. The thread that runs it is the main thread, the only one that
// touches windows and web views; other threads reach it by posting jobs. Every call from the
// toolkit into the application enters through the loop's one guarded boundary, upcall().

#include <exception>
#include <functional>
#include <future>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>

namespace zora::platform {

class EventLoop {
 public:
  using Job = std::function<void()>;
  virtual ~EventLoop() = default;

  // Runs the loop on the calling thread until exit() and returns the exit code. `onReady` runs as
  // the loop's first job. An exception escaping any job or upcall stops the loop and is thrown
  // again from run() once the loop has stopped.
  virtual int run(Job onReady) = 0;

  // Queues a job for the main thread; callable from any thread. False when the loop has ended and
  // takes no more jobs: the job is then destroyed at once, never kept.
  virtual bool post(Job job) = 0;

  // Ends the loop with `code` once the current job returns. Main thread only; later calls keep
  // the first code.
  virtual void exit(int code) = 0;

  bool isMainThread() const { return std::this_thread::get_id() == mainThread_; }

  // The one way in for calls from the toolkit (signals, scheme requests, page messages, policy
  // decisions, menu items) and for the loop's own jobs. Main thread only. An exception escaping
  // `fn` never unwinds into the toolkit's C frames: it is kept, the loop stops and run() throws
  // it again, and the toolkit gets `fallback`. Once a failure is kept, upcalls run nothing more.
  // Outside run() nobody could throw it again, so it ends the process at once with the panic
  // status and its message.
  template <class Fn, class R = std::invoke_result_t<Fn&>>
  requires(!std::is_void_v<R>) R upcall(Fn&& fn, R fallback)
  noexcept {
    if (failure_) return fallback;
    try {
      return fn();
    } catch (...) {
      fail(std::current_exception());
      return fallback;
    }
  }

  template <class Fn>
  requires std::is_void_v<std::invoke_result_t<Fn&>>
  void upcall(Fn&& fn) noexcept {
    if (failure_) return;
    try {
      fn();
    } catch (...) {
      fail(std::current_exception());
    }
  }

 protected:
  // Backends call these on entering run() and as it returns; leaveRun() throws a kept failure.
  void enterRun();
  void leaveRun();

 private:
  void fail(std::exception_ptr failure) noexcept;

  std::thread::id mainThread_ = std::this_thread::get_id();
  bool running_ = false;
  std::exception_ptr failure_;
};

// Runs `fn` on the main thread and waits for its result. Runs it at once when called on the main
// thread; returns nullopt (and runs nothing) when the loop takes no more jobs or ends before
// running it.
template <class Fn>
auto runOnMainAndWait(EventLoop& loop, Fn&& fn) {
  using R = std::invoke_result_t<Fn>;
  using Result =
      std::conditional_t<std::is_void_v<R>, std::optional<std::monostate>, std::optional<R>>;
  auto call = [&]() -> Result {
    if constexpr (std::is_void_v<R>) {
      fn();
      return std::monostate{};
    } else {
      return fn();
    }
  };
  if (loop.isMainThread()) return call();
  auto task = std::make_shared<std::packaged_task<Result()>>(call);
  auto done = task->get_future();
  // Only the job holds the task: a job the loop drops unrun breaks the promise and so releases
  // this wait.
  if (!loop.post([task = std::move(task)] { (*task)(); })) return Result{};
  try {
    return done.get();
  } catch (const std::future_error&) {  // the loop ended before running the job
    return Result{};
  }
}

}  // namespace zora::platform
