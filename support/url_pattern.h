#pragma once
// URL patterns: match URLs against patterns such as "https://*.example.com/books/:id" and
// extract the named parts. A pattern is built from a string (with an optional base URL) or from
// per-component pattern strings; each component compiles to a PCRE2 regular expression.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "support/url_pattern_component.h"
#include "support/url_pattern_init.h"

namespace zora::url {

struct UrlPatternOptions {
  bool ignoreCase = false;  // applies to the pathname, search and hash
};

struct UrlPatternResult {
  UrlPatternComponentResult protocol;
  UrlPatternComponentResult username;
  UrlPatternComponentResult password;
  UrlPatternComponentResult hostname;
  UrlPatternComponentResult port;
  UrlPatternComponentResult pathname;
  UrlPatternComponentResult search;
  UrlPatternComponentResult hash;
};

class UrlPattern {
 public:
  // A pattern string without a scheme needs `baseUrl`.
  static std::expected<UrlPattern, std::string> create(std::string_view pattern,
                                                       std::optional<std::string_view> baseUrl = {},
                                                       UrlPatternOptions options = {});
  // Components left out of `init` match anything, unless `init.baseURL` supplies them.
  static std::expected<UrlPattern, std::string> create(const UrlPatternInit& init,
                                                       UrlPatternOptions options = {});

  // An input that is not a valid URL does not match; an error means matching itself failed.
  std::expected<bool, std::string> test(std::string_view url,
                                        std::optional<std::string_view> baseUrl = {}) const;
  std::expected<bool, std::string> test(const UrlPatternInit& input) const;
  std::expected<std::optional<UrlPatternResult>, std::string> exec(
      std::string_view url, std::optional<std::string_view> baseUrl = {}) const;
  std::expected<std::optional<UrlPatternResult>, std::string> exec(
      const UrlPatternInit& input) const;

  // The normalised pattern text of each component.
  const std::string& protocol() const { return protocol_.patternString(); }
  const std::string& username() const { return username_.patternString(); }
  const std::string& password() const { return password_.patternString(); }
  const std::string& hostname() const { return hostname_.patternString(); }
  const std::string& port() const { return port_.patternString(); }
  const std::string& pathname() const { return pathname_.patternString(); }
  const std::string& search() const { return search_.patternString(); }
  const std::string& hash() const { return hash_.patternString(); }
  bool hasRegExpGroups() const;

 private:
  struct Components;
  explicit UrlPattern(Components components);
  static std::expected<UrlPattern, std::string> compile(const UrlPatternInit& processed,
                                                        UrlPatternOptions options);
  std::expected<std::optional<UrlPatternResult>, std::string> match(
      const UrlPatternInit& components) const;

  PatternComponent protocol_;
  PatternComponent username_;
  PatternComponent password_;
  PatternComponent hostname_;
  PatternComponent port_;
  PatternComponent pathname_;
  PatternComponent search_;
  PatternComponent hash_;
};

}  // namespace zora::url
