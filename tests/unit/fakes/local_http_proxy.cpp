/*
 * Runs a small HTTP proxy for tests that connects only to servers on the loopback address. The
 * listener hands each client socket to serve, which reads one request head and records it. It then
 * opens a tunnel for CONNECT, or sends the head on in origin form, and relays raw bytes until one
 * side ends. The recorded requests are shared with the test under a mutex.
 */
#include "tests/unit/fakes/local_http_proxy.h"

#include <fmt/format.h>
#include <poll.h>
#include <sys/socket.h>

#include <array>
#include <charconv>

namespace zora::testing {
namespace {

// The port of "127.0.0.1:<port>" or "localhost:<port>"; nullopt for any other host.
std::optional<std::uint16_t> loopbackPort(std::string_view authority) {
  const auto colon = authority.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view host = authority.substr(0, colon);
  if (host != "127.0.0.1" && host != "localhost") return std::nullopt;
  const std::string_view digits = authority.substr(colon + 1);
  std::uint16_t port = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  // A port above 65535 or no digits at all sets the error; "80x" parses as 80 but stops early,
  // which the end check catches.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return port;
}

// Copies bytes both ways until either side ends.
void relay(int client, int upstream) {
  std::array<pollfd, 2> sides{{{client, POLLIN, 0}, {upstream, POLLIN, 0}}};
  std::array<char, 64 * 1024> buffer{};
  while (::poll(sides.data(), sides.size(), -1) > 0) {
    for (std::size_t side = 0; side < sides.size(); ++side) {
      // Any event leads to a read, not just POLLIN, so a hang-up is noticed as a count of zero.
      if (sides[side].revents == 0) continue;
      const std::size_t count = readSome(sides[side].fd, buffer);
      if (count == 0 || !writeAll(sides[1 - side].fd, {buffer.data(), count})) return;
    }
  }
}

void refuse(int client, int status) {
  writeAll(client, fmt::format("HTTP/1.1 {} {}\r\nContent-Length: 0\r\nConnection: close\r\n\r\n",
                               status, http::reasonPhrase(status)));
}

// The request again, in origin form for the server: "GET /path HTTP/1.1" and the same fields.
std::string originFormHead(const ReceivedRequest& request, std::string_view path) {
  std::string head = fmt::format("{} {} HTTP/1.1\r\n", request.method, path);
  for (const auto& [name, value] : request.headers) {
    // This field is addressed to the proxy itself and is not passed on.
    if (http::headerNamesEqual(name, "Proxy-Connection")) continue;
    head += fmt::format("{}: {}\r\n", name, value);
  }
  return head + "\r\n";
}

}  // namespace

LocalHttpProxy::LocalHttpProxy()
    : listener_(std::make_unique<LoopbackListener>([this](int fd) { serve(fd); })) {}

LocalHttpProxy::~LocalHttpProxy() = default;

std::string LocalHttpProxy::url() const {
  return fmt::format("http://127.0.0.1:{}", listener_->port());
}

std::vector<ReceivedRequest> LocalHttpProxy::requests() const {
  // The copy is made under the lock, so requests that arrive later do not change the caller's
  // list.
  std::lock_guard lock(mutex_);
  return requests_;
}

void LocalHttpProxy::serve(int client) {
  std::string rest;
  const auto head =
      readHttpHead([&](std::span<char> buffer) { return readSome(client, buffer); }, rest);
  if (!head) return;
  const auto request = parseRequestHead(*head);
  if (!request) return refuse(client, 400);
  {
    // Recorded before the target is checked, so requests refused below are listed too. The lock
    // ends here because the relay may run for long.
    std::lock_guard lock(mutex_);
    requests_.push_back(*request);
  }

  // CONNECT names "host:port"; a forwarded request "http://host:port/path".
  const bool tunnel = request->method == "CONNECT";
  std::string_view authority = request->target;
  std::string_view path;
  if (!tunnel) {
    constexpr std::string_view kHttpPrefix = "http://";
    if (!authority.starts_with(kHttpPrefix)) return refuse(client, 400);
    authority.remove_prefix(kHttpPrefix.size());
    const auto slash = authority.find('/');
    path = slash == std::string_view::npos ? "/" : authority.substr(slash);
    authority = authority.substr(0, slash);
  }
  const auto port = loopbackPort(authority);
  if (!port) return refuse(client, 403);
  const UniqueFd upstream = connectToLoopback(*port);
  if (!upstream) return refuse(client, 502);

  if (tunnel) {
    if (!writeAll(client, "HTTP/1.1 200 Connection established\r\n\r\n")) return;
  } else {
    if (!writeAll(upstream.get(), originFormHead(*request, path))) return;
  }
  // Bytes that were read past the end of the head belong to the server and must go before anything
  // the relay copies.
  if (!rest.empty() && !writeAll(upstream.get(), rest)) return;
  relay(client, upstream.get());
}

}  // namespace zora::testing
