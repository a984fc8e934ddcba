/*
 * Accepts TCP connections on the loopback address, gives each a thread, and provides the blocking
 * socket helpers those threads use. A descriptor enters open_ before its thread starts and leaves
 * it just before being closed, both under the mutex, so the destructor can shut down whatever is
 * still in use.
 */
#include "tests/unit/fakes/loopback_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <csignal>
#include <stdexcept>

namespace zora::testing {
namespace {

constexpr std::size_t kMaxHeadSize = 64 * 1024;

sockaddr_in loopbackAddress(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

}  // namespace

LoopbackListener::LoopbackListener(Serve serve) : serve_(std::move(serve)) {
  // OpenSSL writes with write(2): a peer that has gone away must fail the write, not end the
  // test process.
  std::signal(SIGPIPE, SIG_IGN);
  listening_.reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  // Port 0 makes the kernel pick a free port; getsockname reads it back before the acceptor
  // starts.
  sockaddr_in address = loopbackAddress(0);
  socklen_t length = sizeof address;
  if (!listening_ ||
      ::bind(listening_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listening_.get(), 64) != 0 ||
      ::getsockname(listening_.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  acceptor_ = std::jthread([this] { acceptConnections(); });
}

LoopbackListener::~LoopbackListener() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (const int fd : open_) ::shutdown(fd, SHUT_RDWR);
  }
  // Wakes accept().
  ::shutdown(listening_.get(), SHUT_RDWR);
  // The acceptor appends to connections_, so it must end before the vector is cleared. The mutex
  // is free by now, since each serving thread needs it to finish.
  acceptor_.join();
  connections_.clear();  // joins them
}

void LoopbackListener::acceptConnections() {
  while (true) {
    UniqueFd connection(::accept4(listening_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    std::lock_guard lock(mutex_);
    // Checked under the lock: a connection accepted during shutdown would otherwise start after
    // the destructor went through open_ and never be woken.
    if (stopping_) return;
    if (!connection) continue;
    open_.insert(connection.get());
    connections_.emplace_back([this, fd = connection.release()] { serveConnection(fd); });
  }
}

void LoopbackListener::serveConnection(int fd) {
  serve_(fd);
  // Erasing and closing under one lock keeps the destructor from shutting down a descriptor number
  // that has been reused.
  std::lock_guard lock(mutex_);
  open_.erase(fd);
  ::close(fd);
}

UniqueFd connectToLoopback(std::uint16_t port) {
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const sockaddr_in address = loopbackAddress(port);
  if (!fd ||
      ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return {};
  }
  return fd;
}

std::size_t readSome(int fd, std::span<char> buffer) {
  const ssize_t count = ::recv(fd, buffer.data(), buffer.size(), 0);
  return count > 0 ? static_cast<std::size_t>(count) : 0;
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // send may take only part: if 6 of 10 bytes go, the next round sends the other 4.
    const ssize_t count = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (count <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

std::optional<std::string> readHttpHead(const Reader& read, std::string& rest) {
  std::string received = std::move(rest);
  rest.clear();
  std::array<char, 4096> buffer{};
  while (true) {
    // Searches everything received so far, so a blank line split across two reads is found. In
    // "GET / HTTP/1.1\r\n\r\nabc" it is at 14: the head is 18 bytes and rest becomes "abc".
    if (const auto end = received.find("\r\n\r\n"); end != std::string::npos) {
      rest = received.substr(end + 4);
      received.resize(end + 4);
      return received;
    }
    if (received.size() > kMaxHeadSize) return std::nullopt;
    const std::size_t count = read(buffer);
    if (count == 0) return std::nullopt;
    received.append(buffer.data(), count);
  }
}

void waitForClose(int fd) {
  std::array<char, 4096> buffer{};
  while (readSome(fd, buffer) > 0) {
  }
}

}  // namespace zora::testing
