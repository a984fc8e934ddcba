#pragma once
// A small HTTP/1.1 client for GET requests whose bodies stream to the caller chunk by chunk, as
// the network delivers them. TLS peers are checked against the public roots built into the
// program (plus an optional extra PEM file), never the system store. Knows nothing of the
// product: the caller names its own User-Agent.

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zora::http {

// Header pairs in the order they are sent or were received; a name may repeat.
using Headers = std::vector<std::pair<std::string, std::string>>;

// Header names compare without regard to ASCII case.
bool headerNamesEqual(std::string_view a, std::string_view b);

// RFC 9110 token characters, at least one.
bool isValidHeaderName(std::string_view name);
// Visible ASCII, obs-text, space and tab; no CR, LF or NUL; no leading or trailing blanks.
bool isValidHeaderValue(std::string_view value);

// The standard reason phrase of a status code, or "<unknown status code>".
std::string_view reasonPhrase(long status);

struct Request {
  std::string url;
  // Sent in this order, every pair (a repeated name is sent repeatedly).
  Headers headers;
  // Sent unless `headers` holds a User-Agent already, compared without regard to case.
  std::string userAgent;
  // Bounds the whole exchange, from connecting to the last body byte; none means no limit.
  std::optional<std::chrono::milliseconds> timeout;
  // Used for every scheme and host when set (http, https, socks4, socks4a, socks5 or socks5h
  // URL; another is a Builder error). Otherwise the environment decides, for the requested URL's
  // scheme: HTTP_PROXY or HTTPS_PROXY, else ALL_PROXY, with the hosts of NO_PROXY going direct;
  // each in lower, then upper case, an empty value counting as unset (support/http_proxy.h).
  // The choice holds for the redirects too.
  std::optional<std::string> proxy;
  // A PEM file whose certificates are trusted besides the built-in roots.
  std::optional<std::string> extraRootsFile;
  // Cancels the exchange as soon as it is set, even while it waits for the network; the result
  // is then a Request or Body error.
  std::stop_token stop;
};

struct ResponseHead {
  long status = 0;
  // The final response's headers, after redirects.
  Headers headers;
  // The first header of that name, compared without regard to case.
  std::optional<std::string_view> header(std::string_view name) const;
};

struct Error {
  enum class Kind {
    Builder,  // the request could not be built (a proxy or URL the client refuses)
    Request,  // nothing usable arrived: connection, TLS, timeout, too many redirects
    Body,     // the head arrived but reading the body failed (cut, timeout, length mismatch)
  };
  Kind kind;
  // "builder error", "error sending request for url (<url>)" or "error decoding response body"
  // style texts; `detail` says what went wrong underneath, for logs.
  std::string message;
  std::string detail;
};

// Called once with the final response head (not an interim 1xx nor a redirect that is followed);
// returning false ends the exchange there, without reading the body (the result is then
// success). Both handlers are required; an exception they throw ends the exchange and reaches
// the caller of get().
using HeadHandler = std::function<bool(const ResponseHead&)>;
// Called for every body chunk, in order.
using ChunkHandler = std::function<void(std::span<const std::uint8_t>)>;

// Sends one GET request with at most 10 redirects followed (to http and https URLs only),
// HTTP/1.1, no compression asked for, the headers sent exactly as given plus Host, the
// User-Agent and, unless the headers name one, "Accept: */*". The head handler is always called
// before any chunk, and also for an empty body. Nothing is shared between calls: each one opens
// its own connections. Safe to call from several threads at once.
std::expected<void, Error> get(const Request& request, const HeadHandler& onHead,
                               const ChunkHandler& onChunk);

}  // namespace zora::http
