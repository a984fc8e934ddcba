#pragma once
// The application event loop. The thread that runs it is the main thread, the only one that
// touches windows and web views; other threads reach it by posting jobs.

#include <exception>
#include <functional>
#include <future>
#include <optional>
#include <thread>
#include <type_traits>
#include <variant>

namespace zora::platform {

class EventLoop {
 public:
  using Job = std::function<void()>;
  virtual ~EventLoop() = default;

  // Runs the loop on the calling thread until exit() and returns the exit code. `onReady` runs as
  // the loop's first job. An exception escaping any job stops the loop and is thrown again from
  // run() once the loop has stopped.
  virtual int run(Job onReady) = 0;

  // Queues a job for the main thread; callable from any thread. False when the loop has ended and
  // takes no more jobs.
  virtual bool post(Job job) = 0;

  // Ends the loop with `code` once the current job returns. Main thread only; later calls keep
  // the first code.
  virtual void exit(int code) = 0;

  bool isMainThread() const { return std::this_thread::get_id() == mainThread_; }

 protected:
  // Backends call these around run() and around every job they execute.
  void enterRun() { mainThread_ = std::this_thread::get_id(); }
  void guarded(const Job& job);
  void rethrowFailure();

 private:
  std::thread::id mainThread_ = std::this_thread::get_id();
  std::exception_ptr failure_;
};

// Runs `fn` on the main thread and waits for its result. Runs it at once when called on the main
// thread; returns nullopt (and runs nothing) when the loop takes no more jobs.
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
  if (!loop.post([task] { (*task)(); })) return Result{};
  try {
    return done.get();
  } catch (const std::future_error&) {  // the loop ended before running the job
    return Result{};
  }
}

}  // namespace zora::platform
