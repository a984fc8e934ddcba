#include "services/shell/child_stream.h"

#include <sys/eventfd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

#include "services/shell/output_reader.h"

namespace zora::services::shell {
namespace {

// A raw reader gives up after this many failed reads in a row rather than report one failure
// after another for ever.
constexpr int kRawFailuresInARow = 8;

}  // namespace

std::expected<std::unique_ptr<ChildStream>, std::string> ChildStream::start(
    std::shared_ptr<ChildProcess> process, UniqueFd output, UniqueFd error, bool raw) {
  UniqueFd cancel(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!cancel) {
    const std::string message = std::system_category().message(errno);
    (void)process->kill();
    (void)process->waitForExit();
    return std::unexpected(message);
  }
  std::unique_ptr<ChildStream> stream(
      new ChildStream(std::move(process), std::move(output), std::move(error), std::move(cancel)));
  ChildStream& self = *stream;
  try {
    self.outputReader_.emplace(
        [&self, raw] { self.read(self.output_.get(), ChildEvent::Kind::Stdout, raw); });
    self.errorReader_.emplace(
        [&self, raw] { self.read(self.error_.get(), ChildEvent::Kind::Stderr, raw); });
    self.waiter_.emplace([&self] { self.wait(); });
  } catch (const std::system_error& failure) {
    // No waiter: the program is killed and reaped here, and a closed queue lets a reader that
    // did start finish.
    self.abandon();
    self.events_.close();
    (void)self.process_->waitForExit();
    self.outputReader_.reset();
    self.errorReader_.reset();
    return std::unexpected(failure.code().message());
  }
  return stream;
}

ChildStream::~ChildStream() {
  // A stream given up before its last event: the threads must still be able to finish.
  if (!events_.closed()) {
    abandon();
    while (events_.take()) {
    }
  }
  outputReader_.reset();
  errorReader_.reset();
  waiter_.reset();
}

void ChildStream::read(int fd, ChildEvent::Kind kind, bool raw) {
  OutputReader reader(fd, cancel_.get());
  int failuresInARow = 0;
  while (true) {
    auto piece = raw ? reader.nextChunk() : reader.nextLine();
    if (!piece) break;
    if (*piece) {
      failuresInARow = 0;
      events_.put({kind, std::move(**piece), {}});
      continue;
    }
    events_.put({ChildEvent::Kind::Error, piece->error(), {}});
    // Text stops at the first failure; raw reading goes on, within reason.
    if (!raw || ++failuresInARow == kRawFailuresInARow) break;
  }
  readersDone_.count_down();
}

void ChildStream::wait() {
  auto status = process_->waitForExit();
  readersDone_.wait();
  if (status) {
    events_.put({ChildEvent::Kind::Terminated, {}, *status});
  } else {
    events_.put({ChildEvent::Kind::Error, status.error(), {}});
  }
  events_.close();
}

std::optional<ChildEvent> ChildStream::next(std::stop_token stop) {
  if (auto event = events_.take(stop)) return event;
  if (stop.stop_requested()) {
    abandon();
    return events_.take();
  }
  return std::nullopt;
}

void ChildStream::abandon() {
  if (abandoned_.exchange(true)) return;
  (void)process_->kill();
  const std::uint64_t one = 1;
  [[maybe_unused]] auto written = ::write(cancel_.get(), &one, sizeof one);
}

}  // namespace zora::services::shell
