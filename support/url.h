#pragma once
// A parsed URL as the WHATWG URL standard defines it. The serialization is held in one string
// and every component is a view into it, so a parse allocates only what the result needs.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "support/url_host.h"

namespace zora::url {

// The origin of a URL: a (scheme, host, port) tuple, or an opaque origin that equals nothing.
struct Origin {
  bool opaque = true;
  std::string scheme;
  std::string host;
  std::optional<std::uint16_t> port;

  // "scheme://host[:port]", or "null" for an opaque origin.
  std::string serialize() const;
  bool isSameOrigin(const Origin& other) const;
};

class Url {
 public:
  // Parses `input`, resolving it against `base` when it is relative.
  static std::expected<Url, std::string> parse(std::string_view input, const Url* base = nullptr);

  const std::string& href() const { return href_; }
  std::string_view protocol() const { return view(0, schemeEnd_ + 1); }
  std::string_view scheme() const { return view(0, schemeEnd_); }
  std::string_view username() const;
  std::string_view password() const;
  // Hostname and, when not the scheme's default, ":" and the port.
  std::string_view host() const;
  std::string_view hostname() const { return view(hostStart_, hostEnd_); }
  std::optional<std::uint16_t> port() const { return port_; }
  std::string_view pathname() const { return view(pathStart_, pathEnd()); }
  // "?" and the query, or "" when the query is absent or empty.
  std::string_view search() const;
  // "#" and the fragment, or "" when the fragment is absent or empty.
  std::string_view hash() const;
  std::optional<std::string_view> query() const;
  std::optional<std::string_view> fragment() const;

  bool hasHost() const { return hasHost_; }
  HostKind hostKind() const { return hostKind_; }
  bool hasOpaquePath() const { return opaquePath_; }
  bool hasCredentials() const { return usernameEnd_ != hostStart_; }
  bool isSpecial() const;

  Origin originTuple() const;
  std::string origin() const { return originTuple().serialize(); }

  friend bool operator==(const Url& a, const Url& b) { return a.href_ == b.href_; }

 private:
  friend class UrlParser;
  static constexpr std::size_t kAbsent = std::string::npos;

  Url() = default;
  std::string_view view(std::size_t begin, std::size_t end) const {
    return std::string_view(href_).substr(begin, end - begin);
  }
  std::size_t pathEnd() const;
  std::size_t queryEnd() const { return fragmentStart_ == kAbsent ? href_.size() : fragmentStart_; }

  // Layout: scheme ":" ["//" [username [":" password] "@"] hostname [":" port]] ["/."] path
  // ["?" query] ["#" fragment]; "/." keeps a host-less path that starts with "//" from reading
  // as an authority.
  std::string href_;
  std::size_t schemeEnd_ = 0;    // the ":" after the scheme
  std::size_t usernameEnd_ = 0;  // equals hostStart_ when there are no credentials
  std::size_t hostStart_ = 0;
  std::size_t hostEnd_ = 0;
  std::size_t pathStart_ = 0;
  std::size_t queryStart_ = kAbsent;     // the "?"
  std::size_t fragmentStart_ = kAbsent;  // the "#"
  std::optional<std::uint16_t> port_;
  HostKind hostKind_ = HostKind::Empty;
  bool hasHost_ = false;
  bool opaquePath_ = false;
};

// The default port of a special scheme, if it has one.
std::optional<std::uint16_t> defaultPort(std::string_view scheme);
bool isSpecialScheme(std::string_view scheme);

}  // namespace zora::url
