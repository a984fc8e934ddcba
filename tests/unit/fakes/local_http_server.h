#pragma once
// A scriptable HTTP/1.1 server on 127.0.0.1 for tests and benchmarks, plain or over TLS. Each
// route answers with a `Response` that says exactly what goes on the wire: status, headers,
// interim heads, the body in pieces with pauses, and how it ends (complete, stalled, cut short,
// a Content-Length that lies). Every request received is recorded. One request per connection:
// the server closes it after answering.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/http_client.h"
#include "tests/unit/fakes/loopback_listener.h"
#include "tests/unit/fakes/test_certificates.h"

namespace zora::testing {

// A request as it arrived: the request line's parts and the header fields in order.
struct ReceivedRequest {
  std::string method;
  std::string target;  // as sent: "/path?query", "http://host/path" to a proxy, "host:port"
  http::Headers headers;

  // The target without its query.
  std::string path() const;
  // Every value of the header `name` (any case), in order.
  std::vector<std::string> values(std::string_view name) const;
  // The first value of the header `name`.
  std::optional<std::string> header(std::string_view name) const;
};

// Parses a request head (request line and header fields, ending with a blank line).
std::optional<ReceivedRequest> parseRequestHead(std::string_view head);

struct Response {
  // How the receiver learns where the body ends.
  enum class Framing {
    ContentLength,  // "Content-Length" of the whole body, unless `headers` give one already
    Chunked,        // "Transfer-Encoding: chunked", one chunk per piece
    Close,          // neither: the body ends when the connection does
  };

  int status = 200;
  http::Headers headers;
  // Interim (1xx) heads sent first.
  std::vector<std::pair<int, http::Headers>> interim;
  // The body, written piece by piece (each flushed on its own), with `pause` between pieces.
  std::vector<std::string> pieces;
  std::chrono::milliseconds pause{0};
  // Sent instead of `pieces` when set: for bodies too big to hold in memory.
  std::optional<std::filesystem::path> bodyFile;
  Framing framing = Framing::ContentLength;
  // Send nothing at all and hold the connection open.
  bool stallBeforeHead = false;
  // After this many body bytes, stop writing and hold the connection open until the client
  // closes it.
  std::optional<std::size_t> stallAfter;
  // After this many body bytes, close the connection.
  std::optional<std::size_t> cutAfter;

  static Response text(int status, std::string body);
  static Response redirect(int status, std::string location);
};

class LocalHttpServer {
 public:
  using Handler = std::function<Response(const ReceivedRequest&)>;

  // Plain HTTP.
  LocalHttpServer();
  // HTTPS, presenting `identity`.
  explicit LocalHttpServer(const TlsIdentity& identity);
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  // Answers requests for `path` (the target without its query). A path ending in "*" matches
  // every path that starts with the rest; exact paths win. Others get 404.
  void route(std::string path, Response response);
  void route(std::string path, Handler handler);

  // "http://127.0.0.1:<port>" or "https://...", followed by `path`.
  std::string url(std::string_view path = "") const;
  std::uint16_t port() const;

  // Every request received so far, in order of arrival.
  std::vector<ReceivedRequest> requests() const;
  // Waits until `count` requests have arrived; false when `limit` passes first.
  bool waitForRequests(std::size_t count, std::chrono::milliseconds limit) const;

 private:
  class Tls;
  void serve(int fd);
  Response answerFor(const ReceivedRequest& request) const;

  std::unique_ptr<Tls> tls_;
  mutable std::mutex mutex_;  // guards routes_ and requests_
  mutable std::condition_variable arrived_;
  std::map<std::string, Handler, std::less<>> routes_;
  std::vector<ReceivedRequest> requests_;
  // Last: its destructor stops the connections, which use everything above.
  std::unique_ptr<LoopbackListener> listener_;
};

}  // namespace zora::testing
