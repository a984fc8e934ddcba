#pragma once
// A TCP listener on 127.0.0.1 with a port of its own choosing, for the local servers of tests and
// benchmarks. Each connection is served on its own thread. Destruction stops accepting, shuts
// every open connection down (which wakes any read or wait on it) and joins every thread, so a
// server never outlives its test.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/unique_fd.h"

namespace zora::testing {

class LoopbackListener {
 public:
  // Serves one connection; the listener closes `fd` once it returns.
  using Serve = std::function<void(int fd)>;

  explicit LoopbackListener(Serve serve);
  ~LoopbackListener();
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  std::uint16_t port() const { return port_; }

 private:
  void acceptConnections();
  void serveConnection(int fd);

  Serve serve_;
  UniqueFd listening_;
  std::uint16_t port_ = 0;
  std::mutex mutex_;  // guards the two members below
  bool stopping_ = false;
  std::set<int> open_;
  std::vector<std::jthread> connections_;  // touched by the acceptor, then by the destructor
  std::jthread acceptor_;
};

// A blocking connection to 127.0.0.1:`port`; empty on failure.
UniqueFd connectToLoopback(std::uint16_t port);

// Socket I/O that never raises SIGPIPE. readSome returns 0 at the peer's end or on an error.
std::size_t readSome(int fd, std::span<char> buffer);
bool writeAll(int fd, std::string_view bytes);

// Reads some bytes from a connection; 0 at its end.
using Reader = std::function<std::size_t(std::span<char>)>;

// Reads until the blank line that ends an HTTP head (at most 64 KiB), starting with the bytes
// already in `rest`. Returns the head, blank line included, and leaves the bytes read past it in
// `rest`. Nullopt when the peer ends first.
std::optional<std::string> readHttpHead(const Reader& read, std::string& rest);

// Waits until the peer closes the connection (or the listener shuts it down), discarding what
// arrives.
void waitForClose(int fd);

}  // namespace zora::testing
