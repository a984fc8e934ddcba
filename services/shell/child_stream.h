#pragma once
// The events of one spawned program: a reader thread per output pipe and a waiter thread feed a
// queue of one event, so output is read no faster than it is taken. The waiter puts the
// Terminated event only once both readers have finished, so it is always the last one, and then
// closes the queue.

#include <atomic>
#include <expected>
#include <latch>
#include <memory>
#include <optional>
#include <stop_token>
#include <thread>

#include "services/shell/child_event.h"
#include "services/shell/one_slot_queue.h"
#include "services/shell/program_process.h"
#include "support/unique_fd.h"

namespace zora::services::shell {

class ChildStream {
 public:
  // Takes the program's output pipes and starts the three threads; fails with the system's
  // message when they cannot be set up (the program is then killed and reaped).
  static std::expected<std::unique_ptr<ChildStream>, std::string> start(
      std::shared_ptr<ChildProcess> process, UniqueFd output, UniqueFd error, bool raw);

  // Joins the threads: take every event first (next() returned nothing).
  ~ChildStream();
  ChildStream(const ChildStream&) = delete;
  ChildStream& operator=(const ChildStream&) = delete;

  // The next event; nothing after the last. When `stop` is requested, the program is killed and
  // reading ends, and the remaining events still come until the last.
  std::optional<ChildEvent> next(std::stop_token stop);

  // Kills the program and stops reading, without waiting for anything.
  void abandon();

 private:
  ChildStream(std::shared_ptr<ChildProcess> process, UniqueFd output, UniqueFd error,
              UniqueFd cancel)
      : process_(std::move(process)),
        output_(std::move(output)),
        error_(std::move(error)),
        cancel_(std::move(cancel)) {}

  void read(int fd, ChildEvent::Kind kind, bool raw);
  void wait();

  std::shared_ptr<ChildProcess> process_;
  UniqueFd output_;
  UniqueFd error_;
  UniqueFd cancel_;  // readable once reading is to end
  std::atomic<bool> abandoned_{false};
  OneSlotQueue<ChildEvent> events_;
  std::latch readersDone_{2};
  std::optional<std::jthread> outputReader_;
  std::optional<std::jthread> errorReader_;
  std::optional<std::jthread> waiter_;
};

}  // namespace zora::services::shell
