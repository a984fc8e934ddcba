#pragma once
// Scheme replies are touched on the main thread only: answered there, and released there even
// when the last holder lets go on a worker (a command that finished after the loop stopped
// taking jobs). Released replies that can no longer be posted wait in the keeper, which is
// destroyed on the main thread.

#include <memory>
#include <mutex>
#include <vector>

#include "platform/event_loop.h"
#include "platform/window.h"

namespace zora {

class ReplyKeeper final : public std::enable_shared_from_this<ReplyKeeper> {
 public:
  explicit ReplyKeeper(platform::EventLoop& loop) : loop_(loop) {}
  ReplyKeeper(const ReplyKeeper&) = delete;
  ReplyKeeper& operator=(const ReplyKeeper&) = delete;

  // Lets go of the reply on the main thread, whichever thread calls.
  void release(std::shared_ptr<platform::SchemeReply> reply);

 private:
  void releaseParked();

  platform::EventLoop& loop_;
  std::mutex mutex_;
  std::vector<std::shared_ptr<platform::SchemeReply>> parked_;
};

// One request's reply; its holders may be dropped on any thread.
class MainThreadReply {
 public:
  MainThreadReply(std::shared_ptr<ReplyKeeper> keeper, std::shared_ptr<platform::SchemeReply> reply)
      : keeper_(std::move(keeper)), reply_(std::move(reply)) {}
  ~MainThreadReply() { keeper_->release(std::move(reply_)); }
  MainThreadReply(const MainThreadReply&) = delete;
  MainThreadReply& operator=(const MainThreadReply&) = delete;

  // Main thread only.
  void finish(platform::SchemeResponse response) const { reply_->finish(std::move(response)); }

 private:
  std::shared_ptr<ReplyKeeper> keeper_;
  std::shared_ptr<platform::SchemeReply> reply_;
};

}  // namespace zora
