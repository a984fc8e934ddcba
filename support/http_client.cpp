#include "support/http_client.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <exception>

#include "support/curl_handles.h"
#include "support/http_proxy.h"
#include "support/tls_roots.h"

namespace zora::http {
namespace {

constexpr long kMaxRedirects = 10;
// Reads from the socket of up to 256 KiB when that much is waiting (curl's default is 16 KiB):
// fewer system calls for a package of many megabytes. curl still hands the body over in pieces
// of at most 16 KiB.
constexpr long kReceiveBufferSize = 256 * 1024;
// The longest one wait for network activity lasts; a stop request ends it at once.
constexpr int kWaitMilliseconds = 1000;
// Neither the request nor a redirect may lead anywhere else (file:, ftp:, ...).
constexpr const char* kAllowedSchemes = "http,https";

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// Without the blanks and the line end around it.
std::string_view trimmed(std::string_view text) {
  const auto isSpace = [](char c) { return isBlank(c) || c == '\r' || c == '\n'; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

bool hasHeader(const Headers& headers, std::string_view name) {
  return std::ranges::any_of(
      headers, [&](const auto& header) { return headerNamesEqual(header.first, name); });
}

Error builderError(std::string detail) {
  return {Error::Kind::Builder, "builder error", std::move(detail)};
}

bool curlReady() {
  // curl_global_init must run once before any other call, and not on two threads at once: the
  // initialisation of a static gives both.
  static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
  return initialised == CURLE_OK;
}

// What curl's callbacks share with the loop that drives one exchange: the head being received,
// whether it has been handed to the caller, and a failure of the caller's handlers.
class Exchange {
 public:
  Exchange(const HeadHandler& onHead, const ChunkHandler& onChunk)
      : onHead_(onHead), onChunk_(onChunk) {}

  static std::size_t receiveHeader(char* data, std::size_t size, std::size_t count, void* self) {
    return static_cast<Exchange*>(self)->headerLine({data, size * count});
  }
  static std::size_t receiveBody(char* data, std::size_t size, std::size_t count, void* self) {
    return static_cast<Exchange*>(self)->bodyChunk(
        {reinterpret_cast<const std::uint8_t*>(data), size * count});
  }

  bool headDelivered() const { return headDelivered_; }
  // The head handler asked to stop: the exchange then ends early, successfully.
  bool declined() const { return declined_; }

  // Hands over the head if that has not happened yet: before the first chunk, and after a
  // complete exchange (a case curl's redirect rules should never leave), so the caller always
  // sees one. False when the exchange must stop.
  bool deliverHeadOnce() { return headDelivered_ || deliverHead(); }

  // Exceptions cannot cross curl's C frames: a handler's is kept and thrown again here, once curl
  // has returned.
  void rethrowHandlerFailure() const {
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  // A short count stops the transfer.
  static constexpr std::size_t kStop = 0;

  std::size_t headerLine(std::string_view line) {
    // Trailers after a chunked body.
    if (headDelivered_) return line.size();
    if (line.starts_with("HTTP/")) {
      // Each response (interim, redirect, final) starts over.
      head_ = ResponseHead{.status = statusOf(line)};
      return line.size();
    }
    const std::string_view content = trimmed(line);
    if (content.empty()) {
      if (!isFinalHead()) return line.size();
      return deliverHead() ? line.size() : kStop;
    }
    if (isBlank(line.front()) && !head_.headers.empty()) {
      // An obsolete folded continuation of the previous field.
      head_.headers.back().second.append(" ").append(content);
      return line.size();
    }
    if (const auto colon = content.find(':'); colon != std::string_view::npos) {
      head_.headers.emplace_back(content.substr(0, colon), trimmed(content.substr(colon + 1)));
    }
    return line.size();
  }

  std::size_t bodyChunk(std::span<const std::uint8_t> chunk) {
    if (!deliverHeadOnce()) return kStop;
    if (!guarded([&] { onChunk_(chunk); })) return kStop;
    return chunk.size();
  }

  static long statusOf(std::string_view statusLine) {
    const auto space = statusLine.find(' ');
    if (space == std::string_view::npos) return 0;
    const std::string_view rest = statusLine.substr(space + 1);
    long status = 0;
    std::from_chars(rest.data(), rest.data() + rest.size(), status);
    return status;
  }

  // Interim (1xx) heads are followed by another, and curl follows every 3xx that names a
  // Location (or fails on the redirect limit); any other head is the final one.
  bool isFinalHead() const {
    if (head_.status < 200) return false;
    if (head_.status >= 300 && head_.status < 400) {
      const auto location = head_.header("Location");
      return !location || location->empty();
    }
    return true;
  }

  bool deliverHead() {
    headDelivered_ = true;
    bool proceed = false;
    if (!guarded([&] { proceed = onHead_(head_); })) return false;
    declined_ = !proceed;
    return proceed;
  }

  template <typename Handler>
  bool guarded(Handler&& handler) {
    try {
      handler();
      return true;
    } catch (...) {
      failure_ = std::current_exception();
      return false;
    }
  }

  const HeadHandler& onHead_;
  const ChunkHandler& onChunk_;
  ResponseHead head_;
  bool headDelivered_ = false;
  bool declined_ = false;
  std::exception_ptr failure_;
};

// Sets options on an easy handle, keeping the first refusal (an option the linked libcurl lacks).
class Options {
 public:
  explicit Options(CURL* easy) : easy_(easy) {}

  template <typename Value>
  Options& set(CURLoption option, Value value) {
    if (result_ == CURLE_OK) result_ = curl_easy_setopt(easy_, option, value);
    return *this;
  }
  CURLcode result() const { return result_; }

 private:
  CURL* easy_;
  CURLcode result_ = CURLE_OK;
};

// The request URL as curl parsed it; only absolute http and https URLs are taken.
std::expected<curl::Url, Error> parseUrl(const std::string& url) {
  curl::Url parsed(curl_url());
  if (!parsed) return std::unexpected(builderError("out of memory"));
  if (const CURLUcode code = curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0);
      code != CURLUE_OK) {
    return std::unexpected(builderError(fmt::format("invalid URL: {}", curl_url_strerror(code))));
  }
  const auto scheme = curl::urlPart(parsed.get(), CURLUPART_SCHEME);
  if (scheme != "http" && scheme != "https") {
    return std::unexpected(builderError("URL scheme is not http or https"));
  }
  return parsed;
}

// The caller's headers as curl's list, in order, every one of them. Values stay out of the
// messages: they may be credentials.
std::expected<curl::List, Error> headerLines(const Headers& headers) {
  curl::List list;
  for (const auto& [name, value] : headers) {
    if (!isValidHeaderName(name)) return std::unexpected(builderError("invalid header name"));
    if (!isValidHeaderValue(value)) {
      return std::unexpected(builderError(fmt::format("invalid value for header {}", name)));
    }
    // curl reads "Name:" as "drop the header"; "Name;" is how it sends one with an empty value.
    const std::string line = value.empty() ? name + ";" : fmt::format("{}: {}", name, value);
    curl_slist* const head = curl_slist_append(list.get(), line.c_str());
    if (head == nullptr) return std::unexpected(builderError("out of memory"));
    static_cast<void>(list.release());
    list.reset(head);
  }
  return list;
}

std::expected<std::string, Error> trustedRoots(const Request& request) {
  if (!request.extraRootsFile) return std::string(kPublicRootsPem);
  auto roots = publicRootsWith(*request.extraRootsFile);
  if (!roots) return std::unexpected(builderError(std::move(roots.error())));
  return std::move(*roots);
}

// Everything curl reads while the exchange runs; it must outlive the easy handle's use.
struct Setup {
  curl::Url url;
  curl::List headers;
  std::array<char, CURL_ERROR_SIZE> errorText{};
};

std::expected<void, Error> configure(CURL* easy, const Request& request, Setup& setup,
                                     Exchange& exchange) {
  const std::string scheme = curl::urlPart(setup.url.get(), CURLUPART_SCHEME).value_or("");
  const auto route = proxyRoute(scheme, request.proxy, processEnvironment);
  if (!route) return std::unexpected(builderError(route.error()));
  auto roots = trustedRoots(request);
  if (!roots) return std::unexpected(roots.error());
  const bool userAgentGiven = hasHeader(request.headers, "User-Agent");
  if (!userAgentGiven && !isValidHeaderValue(request.userAgent)) {
    return std::unexpected(builderError("invalid User-Agent"));
  }
  curl_blob rootsBlob{.data = roots->data(), .len = roots->size(), .flags = CURL_BLOB_COPY};

  Options options(easy);
  options.set(CURLOPT_CURLU, setup.url.get())
      .set(CURLOPT_PROTOCOLS_STR, kAllowedSchemes)
      .set(CURLOPT_REDIR_PROTOCOLS_STR, kAllowedSchemes)
      .set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1))
      .set(CURLOPT_FOLLOWLOCATION, 1L)
      .set(CURLOPT_MAXREDIRS, kMaxRedirects)
      .set(CURLOPT_NOSIGNAL, 1L)
      .set(CURLOPT_HTTPHEADER, setup.headers.get())
      // Bytes exactly as sent: no Accept-Encoding is asked for, nothing is decoded.
      .set(CURLOPT_HTTP_CONTENT_DECODING, 0L)
      .set(CURLOPT_HEADERFUNCTION, &Exchange::receiveHeader)
      .set(CURLOPT_HEADERDATA, static_cast<void*>(&exchange))
      .set(CURLOPT_WRITEFUNCTION, &Exchange::receiveBody)
      .set(CURLOPT_WRITEDATA, static_cast<void*>(&exchange))
      .set(CURLOPT_BUFFERSIZE, kReceiveBufferSize)
      .set(CURLOPT_ERRORBUFFER, setup.errorText.data())
      // Peers are checked against our roots only: no CA file or directory of the machine.
      .set(CURLOPT_CAINFO, static_cast<const char*>(nullptr))
      .set(CURLOPT_CAPATH, static_cast<const char*>(nullptr))
      .set(CURLOPT_CAINFO_BLOB, &rootsBlob)
      .set(CURLOPT_SSL_VERIFYPEER, 1L)
      .set(CURLOPT_SSL_VERIFYHOST, 2L)
      .set(CURLOPT_PROXY_CAINFO, static_cast<const char*>(nullptr))
      .set(CURLOPT_PROXY_CAPATH, static_cast<const char*>(nullptr))
      .set(CURLOPT_PROXY_CAINFO_BLOB, &rootsBlob)
      .set(CURLOPT_PROXY_SSL_VERIFYPEER, 1L)
      .set(CURLOPT_PROXY_SSL_VERIFYHOST, 2L)
      // Set even when empty: curl would otherwise read the environment by rules of its own.
      .set(CURLOPT_PROXY, route->proxy.c_str())
      .set(CURLOPT_NOPROXY, route->noProxy.c_str())
      // A tunnel's "200 Connection established" is not the response.
      .set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  if (!userAgentGiven && !request.userAgent.empty()) {
    options.set(CURLOPT_USERAGENT, request.userAgent.c_str());
  }
  if (request.timeout) {
    // curl reads 0 as "no limit"; a zero limit is one that has already passed.
    options.set(CURLOPT_TIMEOUT_MS, std::max<long>(1, request.timeout->count()));
  }
  if (options.result() != CURLE_OK) {
    return std::unexpected(builderError(curl_easy_strerror(options.result())));
  }
  return {};
}

struct Ending {
  CURLcode code = CURLE_OK;
  std::string detail;  // when set, says more than the code and curl's error text
};

// Runs the transfer to its end, or until `stop` is set; a stop wakes the wait at once.
Ending drive(CURL* easy, const std::stop_token& stop) {
  const curl::Multi multi(curl_multi_init());
  if (!multi || curl_multi_add_handle(multi.get(), easy) != CURLM_OK) {
    return {CURLE_OUT_OF_MEMORY, "cannot start the transfer"};
  }
  struct Detach {
    CURLM* multi;
    CURL* easy;
    ~Detach() { curl_multi_remove_handle(multi, easy); }
  } detach{multi.get(), easy};
  const std::stop_callback wake(stop, [handle = multi.get()] { curl_multi_wakeup(handle); });

  for (int running = 1;;) {
    if (stop.stop_requested()) return {CURLE_ABORTED_BY_CALLBACK, "the request was cancelled"};
    if (const CURLMcode code = curl_multi_perform(multi.get(), &running); code != CURLM_OK) {
      return {CURLE_FAILED_INIT, curl_multi_strerror(code)};
    }
    if (running == 0) break;
    if (const CURLMcode code = curl_multi_poll(multi.get(), nullptr, 0, kWaitMilliseconds, nullptr);
        code != CURLM_OK) {
      return {CURLE_FAILED_INIT, curl_multi_strerror(code)};
    }
  }
  int queued = 0;
  while (const CURLMsg* message = curl_multi_info_read(multi.get(), &queued)) {
    if (message->msg == CURLMSG_DONE) return {message->data.result, {}};
  }
  return {CURLE_FAILED_INIT, "the transfer ended without a result"};
}

}  // namespace

std::optional<std::string_view> ResponseHead::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (headerNamesEqual(key, name)) return value;
  }
  return std::nullopt;
}

std::expected<void, Error> get(const Request& request, const HeadHandler& onHead,
                               const ChunkHandler& onChunk) {
  if (!curlReady()) return std::unexpected(builderError("libcurl could not be initialised"));
  Setup setup;
  auto url = parseUrl(request.url);
  if (!url) return std::unexpected(url.error());
  setup.url = std::move(*url);
  auto headers = headerLines(request.headers);
  if (!headers) return std::unexpected(headers.error());
  setup.headers = std::move(*headers);

  Exchange exchange(onHead, onChunk);
  // A fresh handle for every request: no connection, DNS entry or TLS session is reused.
  const curl::Easy easy(curl_easy_init());
  if (!easy) return std::unexpected(builderError("out of memory"));
  if (auto configured = configure(easy.get(), request, setup, exchange); !configured) {
    return configured;
  }

  const Ending ending = drive(easy.get(), request.stop);
  if (ending.code == CURLE_OK) exchange.deliverHeadOnce();
  exchange.rethrowHandlerFailure();
  if (ending.code == CURLE_OK || exchange.declined()) return {};

  std::string detail = ending.detail;
  if (detail.empty())
    detail = setup.errorText[0] != '\0' ? setup.errorText.data() : curl_easy_strerror(ending.code);
  if (exchange.headDelivered()) {
    return std::unexpected(Error{Error::Kind::Body, "error decoding response body", detail});
  }
  return std::unexpected(Error{Error::Kind::Request,
                               fmt::format("error sending request for url ({})", request.url),
                               std::move(detail)});
}

}  // namespace zora::http
