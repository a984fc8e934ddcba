#include "services/shell/child_registry.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <system_error>
#include <vector>

namespace zora::services::shell {
namespace {

// Writes everything, SIGPIPE blocked on this thread: a program that has closed its input makes
// the write fail with EPIPE instead of ending the application.
std::expected<void, std::string> writeAll(int fd, std::span<const std::uint8_t> bytes) {
  sigset_t pipeSignal, previous;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
  int failure = 0;
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written >= 0) {
      bytes = bytes.subspan(static_cast<std::size_t>(written));
    } else if (errno != EINTR) {
      failure = errno;
      break;
    }
  }
  if (failure == EPIPE && !sigismember(&previous, SIGPIPE)) {
    // Take the signal that the failed write left pending, so it is not delivered on unblocking.
    const timespec none{};
    while (::sigtimedwait(&pipeSignal, nullptr, &none) < 0 && errno == EINTR) {
    }
  }
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (failure != 0) return std::unexpected(std::system_category().message(failure));
  return {};
}

}  // namespace

void ChildRegistry::add(std::shared_ptr<ChildProcess> process, UniqueFd input) {
  auto held = std::make_shared<Input>();
  held->fd = std::move(input);
  const auto pid = static_cast<std::uint32_t>(process->pid());
  std::scoped_lock lock(mutex_);
  children_.insert_or_assign(pid, Entry{std::move(process), std::move(held)});
}

void ChildRegistry::remove(std::uint32_t pid) {
  std::scoped_lock lock(mutex_);
  children_.erase(pid);
}

std::expected<void, std::string> ChildRegistry::writeInput(std::uint32_t pid,
                                                           std::span<const std::uint8_t> bytes) {
  std::shared_ptr<Input> input;
  {
    std::scoped_lock lock(mutex_);
    auto found = children_.find(pid);
    if (found == children_.end()) return {};
    input = found->second.input;
  }
  std::scoped_lock lock(input->mutex);
  return writeAll(input->fd.get(), bytes);
}

std::expected<void, std::string> ChildRegistry::kill(std::uint32_t pid) {
  Entry entry;
  {
    std::scoped_lock lock(mutex_);
    auto found = children_.find(pid);
    if (found == children_.end()) return {};
    entry = std::move(found->second);
    children_.erase(found);
  }
  // The input closes only as `entry` goes, after the signal: closed first, it could let the
  // program end by itself, and the page would see an exit code instead of the kill.
  return entry.process->kill();
}

void ChildRegistry::killAll() {
  std::map<std::uint32_t, Entry> children;
  {
    std::scoped_lock lock(mutex_);
    children.swap(children_);
  }
  for (auto& [pid, entry] : children) (void)entry.process->kill();
}

}  // namespace zora::services::shell
