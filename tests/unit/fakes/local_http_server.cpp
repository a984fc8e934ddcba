/*
 * Answers each loopback connection with a scripted HTTP/1.1 response, over a plain socket or
 * OpenSSL. The listener runs serve() on a separate thread per connection: it opens a Channel,
 * reads and parses one request head, records it, picks a handler, then writes the interim heads,
 * the final head and the body. writeBody() reports how the body ended, which decides between a
 * graceful finish, a stall and an abrupt close. Connection threads and test threads share the
 * routes and the recorded requests under one mutex, which is not held during socket I/O or while a
 * handler runs.
 */
#include "tests/unit/fakes/local_http_server.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

namespace zora::testing {
namespace {

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The server's side of one connection: plain, or TLS over the socket.
class Channel {
 public:
  // The channel borrows fd: the listener closes it after serve() returns, when the channel is
  // already destroyed.
  explicit Channel(int fd) : fd_(fd) {}
  virtual ~Channel() = default;

  virtual std::size_t readSome(std::span<char> buffer) { return testing::readSome(fd_, buffer); }
  virtual bool write(std::string_view bytes) { return writeAll(fd_, bytes); }
  virtual bool writeFile(const std::filesystem::path& path) {
    const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    if (!file || ::fstat(file.get(), &status) != 0) return false;
    for (off_t offset = 0; offset < status.st_size;) {
      // sendfile advances offset itself, so a short transfer resumes where it stopped. Zero counts
      // as failure because it means the file shrank after fstat, and the loop would then never
      // end.
      if (::sendfile(fd_, file.get(), &offset, static_cast<std::size_t>(status.st_size - offset)) <=
          0) {
        return false;
      }
    }
    return true;
  }
  // Ends a complete answer gracefully: the client reads everything, then closes.
  virtual void finish() {
    ::shutdown(fd_, SHUT_WR);
    // Closing a TCP socket that still has unread input can reset the connection and lose answer
    // bytes the client has not read yet, so input is drained until the client closes.
    waitForClose(fd_);
  }
  // Holds the connection open, sending nothing, until the client closes it.
  void stall() const { waitForClose(fd_); }

 protected:
  int fd_;
};

struct SslFree {
  void operator()(SSL* ssl) const { SSL_free(ssl); }
  void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
  void operator()(BIO* bio) const { BIO_free(bio); }
};

class TlsChannel final : public Channel {
 public:
  TlsChannel(int fd, SSL* ssl) : Channel(fd), ssl_(ssl) {}

  std::size_t readSome(std::span<char> buffer) override {
    const int count = SSL_read(ssl_.get(), buffer.data(), static_cast<int>(buffer.size()));
    return count > 0 ? static_cast<std::size_t>(count) : 0;
  }
  bool write(std::string_view bytes) override {
    // Zero bytes skip SSL_write, whose result could not tell success from failure. On a blocking
    // socket in the default mode SSL_write returns only once the whole buffer is written, so no
    // loop is needed.
    return bytes.empty() || SSL_write(ssl_.get(), bytes.data(), static_cast<int>(bytes.size())) ==
                                static_cast<int>(bytes.size());
  }
  bool writeFile(const std::filesystem::path& path) override {
    const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file) return false;
    // The content must pass through SSL_write to be encrypted, so it is read in 1 MiB blocks,
    // which keeps memory use constant for a file of any size.
    std::vector<char> block(1 << 20);
    while (true) {
      const ssize_t count = ::read(file.get(), block.data(), block.size());
      if (count < 0) return false;
      if (count == 0) return true;
      if (!write({block.data(), static_cast<std::size_t>(count)})) return false;
    }
  }
  void finish() override {
    // The close_notify alert has to leave before the base class shuts down the sending side. It
    // tells the client that the stream ended on purpose; a stalled or cut answer does not send it.
    SSL_shutdown(ssl_.get());
    Channel::finish();
  }

 private:
  // SSL_set_fd leaves the descriptor with its caller, so freeing this does not close the socket.
  std::unique_ptr<SSL, SslFree> ssl_;
};

std::string headText(int status, const http::Headers& headers) {
  const std::string_view reason = http::reasonPhrase(status);
  std::string text = fmt::format("HTTP/1.1 {} {}\r\n", status,
                                 reason.starts_with('<') ? std::string_view("Status") : reason);
  for (const auto& [name, value] : headers) text += fmt::format("{}: {}\r\n", name, value);
  return text + "\r\n";
}

bool hasHeader(const http::Headers& headers, std::string_view name) {
  return std::ranges::any_of(
      headers, [&](const auto& header) { return http::headerNamesEqual(header.first, name); });
}

std::uintmax_t bodySize(const Response& response) {
  if (response.bodyFile) return std::filesystem::file_size(*response.bodyFile);
  std::uintmax_t size = 0;
  for (const auto& piece : response.pieces) size += piece.size();
  return size;
}

// The response's own headers plus those that frame its body and end the connection.
http::Headers finalHeaders(const Response& response) {
  // Works on a copy, since the response's own headers must come first and stay as scripted.
  http::Headers headers = response.headers;
  using enum Response::Framing;
  if (response.framing == ContentLength && !hasHeader(headers, "Content-Length")) {
    // Counts the full body even when stallAfter or cutAfter will shorten it: pieces "ab" and "cde"
    // with cutAfter 3 still announce 5, so the client can notice the missing bytes.
    headers.emplace_back("Content-Length", std::to_string(bodySize(response)));
  }
  if (response.framing == Chunked) headers.emplace_back("Transfer-Encoding", "chunked");
  if (!hasHeader(headers, "Connection")) headers.emplace_back("Connection", "close");
  return headers;
}

enum class BodyEnd { Complete, Stall, Cut };

BodyEnd writeBody(Channel& channel, const Response& response) {
  // A body file is sent whole; the pause and the byte limits act on pieces only.
  if (response.bodyFile)
    return channel.writeFile(*response.bodyFile) ? BodyEnd::Complete : BodyEnd::Cut;
  const bool chunked = response.framing == Response::Framing::Chunked;
  const auto writePiece = [&](std::string_view piece) {
    // As a chunk, an empty piece would read "0" and so end the body early.
    if (piece.empty()) return true;
    if (!chunked) return channel.write(piece);
    // The chunk size is in hexadecimal: a 26-byte piece is preceded by "1a".
    return channel.write(fmt::format("{:x}\r\n", piece.size())) && channel.write(piece) &&
           channel.write("\r\n");
  };
  // stallAfter wins when both limits are set. Limits count body bytes, without the chunk framing.
  const std::optional<std::size_t> limit =
      response.stallAfter ? response.stallAfter : response.cutAfter;
  const BodyEnd early = response.stallAfter ? BodyEnd::Stall : BodyEnd::Cut;
  std::size_t written = 0;
  // With pieces "hello" and "world" and a limit of 7, the first goes out whole, the second is
  // trimmed to "wo", and the check after the loop returns the early ending. With a limit of 5 the
  // second round returns before its pause.
  for (std::size_t index = 0; index < response.pieces.size(); ++index) {
    if (limit && written >= *limit) return early;
    if (index > 0) std::this_thread::sleep_for(response.pause);
    std::string_view piece = response.pieces[index];
    if (limit) piece = piece.substr(0, *limit - written);
    if (!writePiece(piece)) return BodyEnd::Cut;
    written += piece.size();
  }
  // Also reached when the limit equals the body size: a chunked body then lacks its last chunk. A
  // limit beyond the body's size has no effect.
  if (limit && written >= *limit) return early;
  if (chunked && !channel.write("0\r\n\r\n")) return BodyEnd::Cut;
  return BodyEnd::Complete;
}

}  // namespace

class LocalHttpServer::Tls {
 public:
  explicit Tls(const TlsIdentity& identity) : context_(SSL_CTX_new(TLS_server_method())) {
    // The memory BIOs read the PEM text in place, so identity must stay alive until parsing is
    // done, but not after the constructor.
    const std::unique_ptr<BIO, SslFree> certificate(BIO_new_mem_buf(
        identity.certificatePem.data(), static_cast<int>(identity.certificatePem.size())));
    const std::unique_ptr<BIO, SslFree> key(BIO_new_mem_buf(
        identity.privateKeyPem.data(), static_cast<int>(identity.privateKeyPem.size())));
    const Certificate x509(PEM_read_bio_X509(certificate.get(), nullptr, nullptr, nullptr));
    const PrivateKey privateKey(PEM_read_bio_PrivateKey(key.get(), nullptr, nullptr, nullptr));
    // The certificate goes in first, so that setting the key also checks that the two match. The
    // context keeps its own references to both, and the local holders may release theirs.
    if (!context_ || !x509 || !privateKey ||
        SSL_CTX_use_certificate(context_.get(), x509.get()) != 1 ||
        SSL_CTX_use_PrivateKey(context_.get(), privateKey.get()) != 1) {
      throw std::runtime_error("cannot set up the TLS server");
    }
  }

  // Null when the handshake fails (a client that refuses the certificate, for one).
  std::unique_ptr<Channel> accept(int fd) const {
    std::unique_ptr<SSL, SslFree> ssl(SSL_new(context_.get()));
    if (!ssl || SSL_set_fd(ssl.get(), fd) != 1 || SSL_accept(ssl.get()) != 1) {
      // The failure is expected here, so its entries are dropped from this thread's OpenSSL error
      // queue.
      ERR_clear_error();
      return nullptr;
    }
    return std::make_unique<TlsChannel>(fd, ssl.release());
  }

 private:
  std::unique_ptr<SSL_CTX, SslFree> context_;
};

std::string ReceivedRequest::path() const {
  return target.substr(0, target.find('?'));
}

std::vector<std::string> ReceivedRequest::values(std::string_view name) const {
  std::vector<std::string> found;
  for (const auto& [key, value] : headers) {
    if (http::headerNamesEqual(key, name)) found.push_back(value);
  }
  return found;
}

std::optional<std::string> ReceivedRequest::header(std::string_view name) const {
  auto found = values(name);
  if (found.empty()) return std::nullopt;
  return std::move(found.front());
}

std::optional<ReceivedRequest> parseRequestHead(std::string_view head) {
  ReceivedRequest request;
  bool first = true;
  while (!head.empty()) {
    const auto end = head.find("\r\n");
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view line = head.substr(0, end);
    head.remove_prefix(end + 2);
    if (line.empty()) return request;
    if (first) {
      const auto space = line.find(' ');
      // For "GET /a?x=1 HTTP/1.1" the spaces are at 3 and 10, so the target is the 6 characters
      // from 4. Without a first space, space + 1 wraps to 0 and this search finds nothing either,
      // so the check below covers both.
      const auto secondSpace = line.find(' ', space + 1);
      if (space == std::string_view::npos || secondSpace == std::string_view::npos) {
        return std::nullopt;
      }
      request.method = line.substr(0, space);
      request.target = line.substr(space + 1, secondSpace - space - 1);
      first = false;
      continue;
    }
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    request.headers.emplace_back(line.substr(0, colon), trimmed(line.substr(colon + 1)));
  }
  return std::nullopt;
}

Response Response::text(int status, std::string body) {
  return {
      .status = status, .headers = {{"Content-Type", "text/plain"}}, .pieces = {std::move(body)}};
}

Response Response::redirect(int status, std::string location) {
  return {.status = status, .headers = {{"Location", std::move(location)}}};
}

// Connections may arrive as soon as the listener exists, so it is built last, when the members
// serve() uses are ready.
LocalHttpServer::LocalHttpServer()
    : listener_(std::make_unique<LoopbackListener>([this](int fd) { serve(fd); })) {}

LocalHttpServer::LocalHttpServer(const TlsIdentity& identity)
    : tls_(std::make_unique<Tls>(identity)),
      listener_(std::make_unique<LoopbackListener>([this](int fd) { serve(fd); })) {}

// Defined here because destroying tls_ needs the complete Tls type.
LocalHttpServer::~LocalHttpServer() = default;

void LocalHttpServer::route(std::string path, Response response) {
  route(std::move(path),
        [response = std::move(response)](const ReceivedRequest&) { return response; });
}

void LocalHttpServer::route(std::string path, Handler handler) {
  std::lock_guard lock(mutex_);
  // Registering a path again replaces its handler, for requests looked up from then on.
  routes_.insert_or_assign(std::move(path), std::move(handler));
}

std::string LocalHttpServer::url(std::string_view path) const {
  return fmt::format("{}://127.0.0.1:{}{}", tls_ ? "https" : "http", port(), path);
}

std::uint16_t LocalHttpServer::port() const {
  return listener_->port();
}

std::vector<ReceivedRequest> LocalHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

bool LocalHttpServer::waitForRequests(std::size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  // Counts all requests since the server started, not since this call.
  return arrived_.wait_for(lock, limit, [&] { return requests_.size() >= count; });
}

Response LocalHttpServer::answerFor(const ReceivedRequest& request) const {
  // The handler is copied out and called after the lock is released, so it may itself call route()
  // or requests(), which take the same non-recursive mutex.
  Handler handler;
  {
    std::lock_guard lock(mutex_);
    const std::string path = request.path();
    if (const auto exact = routes_.find(path); exact != routes_.end()) {
      handler = exact->second;
    } else {
      std::size_t longest = 0;
      for (const auto& [pattern, candidate] : routes_) {
        if (!pattern.ends_with('*')) continue;
        const std::string_view prefix = std::string_view(pattern).substr(0, pattern.size() - 1);
        // The longest matching prefix wins: for "/a/b/c", "/a/b*" (4 characters) beats "/a*" (2).
        // The !handler test lets a bare "*", whose prefix is empty, match as a last resort.
        if (path.starts_with(prefix) && (!handler || prefix.size() >= longest)) {
          handler = candidate;
          longest = prefix.size();
        }
      }
    }
  }
  return handler ? handler(request) : Response::text(404, "no route");
}

void LocalHttpServer::serve(int fd) {
  // The TLS handshake runs on this connection's thread, so a slow client does not hold up others.
  const std::unique_ptr<Channel> channel = tls_ ? tls_->accept(fd) : std::make_unique<Channel>(fd);
  if (!channel) return;
  std::string rest;
  const auto head =
      readHttpHead([&](std::span<char> buffer) { return channel->readSome(buffer); }, rest);
  if (!head) return;
  const auto request = parseRequestHead(*head);
  if (!request) {
    channel->write(headText(400, {{"Content-Length", "0"}, {"Connection", "close"}}));
    return;
  }
  {
    // Recorded before the answer is chosen, so waitForRequests() also sees requests whose answer
    // stalls. Heads that fail to parse are not recorded.
    std::lock_guard lock(mutex_);
    requests_.push_back(*request);
  }
  arrived_.notify_all();

  const Response response = answerFor(*request);
  if (response.stallBeforeHead) return channel->stall();
  for (const auto& [status, headers] : response.interim) {
    if (!channel->write(headText(status, headers))) return;
  }
  if (!channel->write(headText(response.status, finalHeaders(response)))) return;
  switch (writeBody(*channel, response)) {
    case BodyEnd::Complete:
      return channel->finish();
    case BodyEnd::Stall:
      return channel->stall();
    // Returning without finish() lets the listener close the socket at once, with no wait for the
    // client.
    case BodyEnd::Cut:
      return;
  }
}

}  // namespace zora::testing
