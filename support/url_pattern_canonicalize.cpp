#include "support/url_pattern_canonicalize.h"

#include <algorithm>

#include "support/percent_encoding.h"
#include "support/url.h"
#include "support/url_host.h"
#include "support/url_path.h"

namespace zora::url {

namespace {

// The URL parser drops tabs and newlines everywhere, so component parsing does too.
std::string withoutTabsAndNewlines(std::string_view value) {
  std::string result;
  result.reserve(value.size());
  std::copy_if(value.begin(), value.end(), std::back_inserter(result),
               [](char c) { return c != '\t' && c != '\n' && c != '\r'; });
  return result;
}

bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

Canonical canonicalizeProtocol(std::string_view value) {
  if (value.empty()) return std::string();
  auto url = Url::parse(std::string(value) + "://dummy.test");
  if (!url) return std::unexpected("invalid protocol");
  return std::string(url->scheme());
}

Canonical canonicalizeUsername(std::string_view value) {
  return percentEncode(value, kUserinfoSet);
}

Canonical canonicalizePassword(std::string_view value) {
  return percentEncode(value, kUserinfoSet);
}

// Reads a hostname as the URL parser does when only the hostname of a special URL is set: it
// ends at "/", "?", "#" or "\", and a port is not allowed.
Canonical canonicalizeHostname(std::string_view value) {
  if (value.empty()) return std::string();
  const std::string cleaned = withoutTabsAndNewlines(value);
  std::size_t end = 0;
  bool insideBrackets = false;
  for (; end < cleaned.size(); ++end) {
    const char c = cleaned[end];
    if (c == '/' || c == '?' || c == '#' || c == '\\') break;
    if (c == '[') insideBrackets = true;
    if (c == ']') insideBrackets = false;
    if (c == ':' && !insideBrackets) return std::unexpected("invalid hostname");
  }
  if (end == 0) return std::unexpected("empty host");
  std::string result;
  auto kind = appendParsedHost(result, std::string_view(cleaned).substr(0, end), false);
  if (!kind) return std::unexpected(kind.error());
  return result;
}

Canonical canonicalizeIpv6Hostname(std::string_view value) {
  std::string result;
  result.reserve(value.size());
  for (char c : value) {
    if (!isHexDigit(c) && c != '[' && c != ']' && c != ':') {
      return std::unexpected("invalid IPv6 address");
    }
    result.push_back((c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c);
  }
  return result;
}

// Reads a port as the URL parser does when only the port is set: the leading digits count and
// the rest is ignored, but there must be some.
Canonical canonicalizePort(std::string_view value, std::optional<std::string_view> protocol) {
  if (value.empty()) return std::string();
  const std::string cleaned = withoutTabsAndNewlines(value);
  unsigned long port = 0;
  std::size_t digits = 0;
  for (; digits < cleaned.size() && cleaned[digits] >= '0' && cleaned[digits] <= '9'; ++digits) {
    port = port * 10 + static_cast<unsigned long>(cleaned[digits] - '0');
    if (port > 0xFFFF) return std::unexpected("invalid port number");
  }
  if (digits == 0) return std::unexpected("invalid port number");
  if (protocol && defaultPort(*protocol) == port) return std::string();
  return std::to_string(port);
}

Canonical canonicalizePathname(std::string_view value) {
  const std::string cleaned = withoutTabsAndNewlines(value);
  if (cleaned.empty()) return cleaned;
  // A relative value is parsed behind a stand-in first segment, which is then removed, so that
  // leading ".." cannot climb out of it.
  const bool leadingSlash = cleaned[0] == '/';
  const std::string input = leadingSlash ? cleaned : "/-" + cleaned;
  std::string path;
  PathWriter(path, 0, PathRules{.special = true, .file = false, .stopAtQueryOrFragment = false})
      .write(input, 1);
  if (!leadingSlash) path.erase(0, 2);
  return path;
}

Canonical canonicalizeOpaquePathname(std::string_view value) {
  std::string result;
  appendOpaquePath(result, withoutTabsAndNewlines(value), 0);
  return result;
}

Canonical canonicalizeSearch(std::string_view value) {
  return percentEncode(withoutTabsAndNewlines(value), kQuerySet);
}

Canonical canonicalizeHash(std::string_view value) {
  return percentEncode(withoutTabsAndNewlines(value), kFragmentSet);
}

}  // namespace zora::url
