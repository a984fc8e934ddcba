#pragma once
// A queue that holds at most one item: the producer waits until the consumer has taken the item
// before, so production never runs ahead of consumption.

#include <condition_variable>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>

namespace zora::services::shell {

template <class T>
class OneSlotQueue {
 public:
  // Waits while the slot is full. False once the queue is closed: the item is dropped.
  bool put(T item) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !slot_ || closed_; });
    if (closed_) return false;
    slot_ = std::move(item);
    changed_.notify_all();
    return true;
  }

  // Waits for an item. Nothing once the queue is closed and empty, or when `stop` is requested
  // while it waits.
  std::optional<T> take(std::stop_token stop = {}) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, stop, [this] { return slot_ || closed_; });
    std::optional<T> item = std::exchange(slot_, std::nullopt);
    if (item) changed_.notify_all();
    return item;
  }

  // No more items; an item still in the slot can be taken.
  void close() {
    std::scoped_lock lock(mutex_);
    closed_ = true;
    changed_.notify_all();
  }

  bool closed() const {
    std::scoped_lock lock(mutex_);
    return closed_ && !slot_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable_any changed_;
  std::optional<T> slot_;
  bool closed_ = false;
};

}  // namespace zora::services::shell
