// Url::parse: the WHATWG basic URL parser, restructured to work a component at a time. Each
// component is found by scanning ahead and written straight into the serialization, in order,
// so no temporary buffers are needed.

#include <algorithm>

#include "support/percent_encoding.h"
#include "support/url.h"
#include "support/url_path.h"

namespace zora::url {

namespace {

constexpr std::string_view kNoBase = "relative URL without a base";
constexpr std::string_view kEmptyHost = "empty host";
constexpr std::string_view kInvalidPort = "invalid port number";

bool isAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isSchemeChar(char c) {
  return isAlpha(c) || isDigit(c) || c == '+' || c == '-' || c == '.';
}
bool isTabOrNewline(char c) {
  return c == '\t' || c == '\n' || c == '\r';
}
bool isC0ControlOrSpace(char c) {
  return static_cast<unsigned char>(c) <= 0x20;
}

}  // namespace

// Writes one URL straight into url_.href_ and records the component offsets on the way. Each stage
// starts with pos_ at its component and hands over to the next, so text is appended in layout
// order. An object is good for one run(), which moves the result out.
class UrlParser {
 public:
  UrlParser(std::string_view input, const Url* base) : base_(base) { input_ = prepare(input); }

  std::expected<Url, std::string> run() {
    url_.href_.reserve(input_.size() + (base_ ? base_->href_.size() : 0));
    auto result = parseSchemeOrRelative();
    if (!result) return std::unexpected(std::move(result.error()));
    return std::move(url_);
  }

 private:
  using Status = std::expected<void, std::string>;
  static Status fail(std::string_view message) { return std::unexpected(std::string(message)); }

  // Trims C0 controls and spaces, drops tabs and newlines and replaces invalid UTF-8; copies
  // only when the input needs one of the last two.
  std::string_view prepare(std::string_view input) {
    while (!input.empty() && isC0ControlOrSpace(input.front())) input.remove_prefix(1);
    while (!input.empty() && isC0ControlOrSpace(input.back())) input.remove_suffix(1);
    if (std::any_of(input.begin(), input.end(), isTabOrNewline)) {
      std::string cleaned;
      std::copy_if(input.begin(), input.end(), std::back_inserter(cleaned),
                   [](char c) { return !isTabOrNewline(c); });
      owned_ = std::move(cleaned);
      input = owned_;
    }
    // Runs after tabs and newlines are gone, since dropping one can bring the bytes of a split
    // UTF-8 sequence together.
    if (validUtf8Prefix(input) != input.size()) {
      owned_ = toValidUtf8(input);
      input = owned_;
    }
    return input;
  }

  // Returns NUL past the end, but a NUL can also occur in the input, so atEnd() is the real test
  // for the end.
  char peek(std::size_t offset = 0) const {
    return pos_ + offset < input_.size() ? input_[pos_ + offset] : '\0';
  }
  bool atEnd() const { return pos_ >= input_.size(); }
  bool isSlash(char c) const { return c == '/' || (special_ && c == '\\'); }
  std::string& out() { return url_.href_; }

  // A scheme needs a leading letter and a ":" right after its last character. Anything else, such
  // as "1a:b" or "path/x", is read as relative with pos_ still 0.
  Status parseSchemeOrRelative() {
    std::size_t end = 0;
    if (!input_.empty() && isAlpha(input_[0])) {
      end = 1;
      while (end < input_.size() && isSchemeChar(input_[end])) ++end;
    }
    if (end == 0 || end == input_.size() || input_[end] != ':') return parseWithoutScheme();
    for (std::size_t i = 0; i < end; ++i) {
      const char c = input_[i];
      out().push_back((c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c);
    }
    out().push_back(':');
    url_.schemeEnd_ = end;
    pos_ = end + 1;
    return parseAfterScheme();
  }

  Status parseAfterScheme() {
    const std::string_view scheme = url_.scheme();
    special_ = isSpecialScheme(scheme);
    if (scheme == "file") return parseFile();
    if (special_) {
      if (base_ && base_->scheme() == scheme) {
        if (peek() == '/' && peek(1) == '/') {
          pos_ += 2;
          return parseAuthority();
        }
        return parseRelative();
      }
      return parseAuthority();
    }
    if (peek() == '/') {
      if (peek(1) == '/') {
        pos_ += 2;
        return parseAuthority();
      }
      ++pos_;
      startPath();
      return parsePath();
    }
    return parseOpaquePath();
  }

  Status parseWithoutScheme() {
    if (!base_) return fail(kNoBase);
    if (base_->hasOpaquePath()) {
      if (peek() != '#') return fail(kNoBase);
      // Only a fragment can be added to a URL with an opaque path.
      copyBaseUpTo(base_->queryEnd());
      url_.opaquePath_ = true;
      return parseFragment();
    }
    const std::string_view scheme = base_->scheme();
    out().append(scheme).push_back(':');
    url_.schemeEnd_ = scheme.size();
    special_ = isSpecialScheme(scheme);
    if (scheme == "file") return parseFile();
    return parseRelative();
  }

  // Copies the base's serialization up to `end`, with its layout. What is already written (the
  // scheme, if anything) is the same in both.
  void copyBaseUpTo(std::size_t end) {
    // Appending from out().size() skips the "scheme:" already there, so `end` must not lie before
    // that point.
    out().append(base_->href_, out().size(), end - out().size());
    const std::size_t size = out().size();
    // Offsets at or past the cut become absent, so a query or fragment that was not copied leaves
    // no stale position behind.
    auto clip = [size](std::size_t offset) { return offset < size ? offset : Url::kAbsent; };
    url_.schemeEnd_ = base_->schemeEnd_;
    url_.usernameEnd_ = base_->usernameEnd_;
    url_.hostStart_ = base_->hostStart_;
    url_.hostEnd_ = base_->hostEnd_;
    url_.port_ = base_->port_;
    url_.hostKind_ = base_->hostKind_;
    url_.hasHost_ = base_->hasHost_;
    url_.pathStart_ = base_->pathStart_;
    url_.queryStart_ = clip(base_->queryStart_);
    url_.fragmentStart_ = clip(base_->fragmentStart_);
  }

  // Copies the base's scheme and authority; the path starts empty after them.
  void copyBaseAuthority() {
    // Without a host the cut is right after the scheme's ":", which leaves out any "/." prefix;
    // finishPath() adds it again if the new path needs it.
    copyBaseUpTo(base_->hasHost_ ? base_->pathStart_ : base_->schemeEnd_ + 1);
    url_.pathStart_ = out().size();
  }

  void copyBasePath() { out().append(base_->pathname()); }

  Status parseRelative() {
    const char c = peek();
    if (isSlash(c)) {
      ++pos_;
      if (isSlash(peek())) {
        ++pos_;
        return parseAuthority();
      }
      copyBaseAuthority();
      return parsePath();
    }
    copyBaseAuthority();
    copyBasePath();
    // An empty reference or a bare fragment keeps the base's path and query but not its fragment.
    // finishPath() has to come before the query because it may insert text at the start of the
    // path.
    if (atEnd() || c == '#') {
      finishPath();
      appendBaseQuery();
      return atEnd() ? Status{} : parseFragment();
    }
    if (c == '?') return parseQueryAndFragment();
    pathWriter().shorten();
    return parsePath();
  }

  void appendBaseQuery() {
    // A query that is present but empty still gets its "?", so that difference survives resolving.
    if (auto query = base_->query()) {
      url_.queryStart_ = out().size();
      out().append("?").append(*query);
    }
  }

  Status parseAuthority() {
    if (special_) {
      while (peek() == '/' || peek() == '\\') ++pos_;
    }
    std::size_t end = pos_;
    while (end < input_.size() && !isAuthorityEnd(input_[end])) ++end;
    std::string_view authority = input_.substr(pos_, end - pos_);
    pos_ = end;

    out().append("//");
    url_.hasHost_ = true;
    // The last "@" ends the credentials: in "a@b@c" the host is "c" and "a@b" is the username
    // before encoding.
    const std::size_t at = authority.rfind('@');
    if (at != std::string_view::npos) {
      appendCredentials(authority.substr(0, at));
      authority.remove_prefix(at + 1);
      if (authority.empty()) return fail(kEmptyHost);
    } else {
      // appendHost() will set hostStart_ to this same offset, which is how hasCredentials() sees
      // that there are none.
      url_.usernameEnd_ = out().size();
    }
    if (auto status = parseHostAndPort(authority); !status) return status;
    return parsePathStart();
  }

  bool isAuthorityEnd(char c) const { return c == '/' || c == '?' || c == '#' || isSlash(c); }

  void appendCredentials(std::string_view userinfo) {
    // Only the first ":" separates, so later ones belong to the password. An empty password loses
    // its colon, "u:@h" giving "u@h". If both are empty the "@" goes too, which leaves
    // usernameEnd_ equal to hostStart_.
    const std::size_t colon = userinfo.find(':');
    const std::string_view username = userinfo.substr(0, colon);
    const std::string_view password =
        colon == std::string_view::npos ? std::string_view() : userinfo.substr(colon + 1);
    appendPercentEncoded(out(), username, kUserinfoSet);
    url_.usernameEnd_ = out().size();
    if (!password.empty()) {
      out().push_back(':');
      appendPercentEncoded(out(), password, kUserinfoSet);
    }
    if (!username.empty() || !password.empty()) out().push_back('@');
  }

  Status parseHostAndPort(std::string_view hostAndPort) {
    std::size_t colon = std::string_view::npos;
    bool insideBrackets = false;
    // Colons inside brackets belong to an IPv6 address: in "[::1]:80" the one at index 5 starts
    // the port.
    for (std::size_t i = 0; i < hostAndPort.size() && colon == std::string_view::npos; ++i) {
      const char c = hostAndPort[i];
      if (c == '[') insideBrackets = true;
      if (c == ']') insideBrackets = false;
      if (c == ':' && !insideBrackets) colon = i;
    }
    const std::string_view host = hostAndPort.substr(0, colon);
    if (host.empty() && (special_ || colon != std::string_view::npos)) return fail(kEmptyHost);
    if (auto status = appendHost(host); !status) return status;
    if (colon == std::string_view::npos) return {};
    return appendPort(hostAndPort.substr(colon + 1));
  }

  Status appendHost(std::string_view host) {
    url_.hostStart_ = out().size();
    auto kind = appendParsedHost(out(), host, !special_);
    if (!kind) return fail(kind.error());
    url_.hostKind_ = *kind;
    url_.hostEnd_ = out().size();
    return {};
  }

  Status appendPort(std::string_view digits) {
    if (!std::all_of(digits.begin(), digits.end(), isDigit)) return fail(kInvalidPort);
    if (digits.empty()) return {};
    unsigned long value = 0;
    for (char digit : digits) {
      value = value * 10 + static_cast<unsigned long>(digit - '0');
      if (value > 0xFFFF) return fail(kInvalidPort);
    }
    const auto port = static_cast<std::uint16_t>(value);
    if (port == defaultPort(url_.scheme())) return {};
    url_.port_ = port;
    out().push_back(':');
    out() += std::to_string(port);
    return {};
  }

  // A special URL goes through parsePath() even when no slash follows. For other schemes the path
  // then stays empty, and what comes next can only be "?", "#" or the end.
  Status parsePathStart() {
    startPath();
    if (special_) {
      if (isSlash(peek())) ++pos_;
      return parsePath();
    }
    if (peek() == '/') {
      ++pos_;
      return parsePath();
    }
    return parseQueryAndFragment();
  }

  // Both callers have already written "file:" and set schemeEnd_, which copyBaseHost() depends on.
  Status parseFile() {
    special_ = true;
    const bool fileBase = base_ && base_->scheme() == "file";
    if (isSlash(peek())) {
      ++pos_;
      if (isSlash(peek())) {
        ++pos_;
        return parseFileHost();
      }
      if (fileBase) {
        copyBaseHost();
        startPath();
        const std::string_view basePath = base_->pathname();
        if (!startsWithWindowsDriveLetter(input_.substr(pos_)) && basePath.size() >= 3 &&
            startsWithWindowsDriveLetter(basePath.substr(1)) && basePath[2] == ':') {
          out().append(basePath.substr(0, 3));
        }
      } else {
        appendEmptyHost();
        startPath();
      }
      return parsePath();
    }
    if (!fileBase) {
      appendEmptyHost();
      startPath();
      return parsePath();
    }
    copyBaseHost();
    startPath();
    copyBasePath();
    if (atEnd() || peek() == '#') {
      finishPath();
      appendBaseQuery();
      return atEnd() ? Status{} : parseFragment();
    }
    if (peek() == '?') return parseQueryAndFragment();
    // A drive letter starts a path of its own, so the copied base path is dropped whole instead of
    // being shortened.
    if (startsWithWindowsDriveLetter(input_.substr(pos_))) {
      out().resize(url_.pathStart_);
    } else {
      pathWriter().shorten();
    }
    return parsePath();
  }

  Status parseFileHost() {
    std::size_t end = pos_;
    while (end < input_.size() && !isAuthorityEnd(input_[end])) ++end;
    const std::string_view host = input_.substr(pos_, end - pos_);
    if (isWindowsDriveLetter(host)) {
      // "file://C:/" names a drive, not a host: read it as the start of the path.
      appendEmptyHost();
      startPath();
      return parsePath();
    }
    // Moved past the host only now, because the drive-letter case above needs pos_ to stay on the
    // letter.
    pos_ = end;
    if (host.empty()) {
      appendEmptyHost();
    } else {
      out().append("//");
      url_.hasHost_ = true;
      url_.usernameEnd_ = out().size();
      if (auto status = appendHost(host); !status) return status;
      // Compared after appendHost() has decoded and lower-cased the name, so "LOCALHOST" becomes
      // the empty host as well.
      if (url_.hostname() == "localhost") {
        out().resize(url_.hostStart_);
        url_.hostEnd_ = url_.hostStart_;
        url_.hostKind_ = HostKind::Empty;
      }
    }
    return parsePathStart();
  }

  void appendEmptyHost() {
    out().append("//");
    url_.hasHost_ = true;
    url_.usernameEnd_ = url_.hostStart_ = url_.hostEnd_ = out().size();
    url_.hostKind_ = HostKind::Empty;
  }

  void copyBaseHost() {
    out().append("//").append(base_->hostname());
    url_.hasHost_ = true;
    url_.usernameEnd_ = url_.hostStart_ = url_.schemeEnd_ + 3;
    url_.hostEnd_ = out().size();
    url_.hostKind_ = base_->hostKind_;
  }

  void startPath() { url_.pathStart_ = out().size(); }

  PathWriter pathWriter() {
    return PathWriter(out(), url_.pathStart_,
                      PathRules{.special = special_, .file = url_.scheme() == "file"});
  }

  Status parsePath() {
    pos_ = pathWriter().write(input_, pos_);
    return parseQueryAndFragment();
  }

  // A host-less path that starts with "//" gets a "/." prefix so that reparsing the
  // serialization cannot mistake its first segment for a host.
  void finishPath() {
    const std::string_view path = url_.pathname();
    if (!url_.hasHost_ && !url_.opaquePath_ && path.size() >= 2 && path[0] == '/' &&
        path[1] == '/') {
      // Only pathStart_ is corrected for the shift, so this must happen before a query or fragment
      // offset is recorded. With the path "//p" after "a:", the text becomes "a:/.//p" and
      // pathStart_ goes from 2 to 4.
      out().insert(url_.pathStart_, "/.");
      url_.pathStart_ += 2;
    }
  }

  Status parseOpaquePath() {
    url_.opaquePath_ = true;
    startPath();
    pos_ = appendOpaquePath(out(), input_, pos_);
    return parseQueryAndFragment();
  }

  Status parseQueryAndFragment() {
    finishPath();
    if (peek() == '?') {
      ++pos_;
      url_.queryStart_ = out().size();
      out().push_back('?');
      std::size_t end = input_.find('#', pos_);
      if (end == std::string_view::npos) end = input_.size();
      appendPercentEncoded(out(), input_.substr(pos_, end - pos_),
                           special_ ? kSpecialQuerySet : kQuerySet);
      pos_ = end;
    }
    if (peek() == '#') return parseFragment();
    return {};
  }

  // Expects pos_ on the "#" and takes all the rest, further "#" characters included.
  Status parseFragment() {
    ++pos_;
    url_.fragmentStart_ = out().size();
    out().push_back('#');
    appendPercentEncoded(out(), input_.substr(pos_), kFragmentSet);
    pos_ = input_.size();
    return {};
  }

  // Backs input_ when prepare() had to change the text; otherwise input_ views the caller's
  // string, which must outlive the parse.
  std::string owned_;
  std::string_view input_;
  std::size_t pos_ = 0;
  const Url* base_;
  Url url_;
  // Must be set before the first isSlash() call, since it decides whether a backslash counts as a
  // slash.
  bool special_ = false;
};

std::expected<Url, std::string> Url::parse(std::string_view input, const Url* base) {
  return UrlParser(input, base).run();
}

}  // namespace zora::url
