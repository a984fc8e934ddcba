#pragma once
// The dictionary form of a URL pattern or of a URL to match: optional component strings and a
// base URL, and the processing that fills them in from the base and canonicalises them.

#include <array>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace zora::url {

struct UrlPatternInit {
  std::optional<std::string> protocol;
  std::optional<std::string> username;
  std::optional<std::string> password;
  std::optional<std::string> hostname;
  std::optional<std::string> port;
  std::optional<std::string> pathname;
  std::optional<std::string> search;
  std::optional<std::string> hash;
  std::optional<std::string> baseURL;
};

// The eight components in URL order, for code that treats them alike.
using InitField = std::optional<std::string> UrlPatternInit::*;
inline constexpr std::array<InitField, 8> kInitComponents{
    &UrlPatternInit::protocol, &UrlPatternInit::username, &UrlPatternInit::password,
    &UrlPatternInit::hostname, &UrlPatternInit::port,     &UrlPatternInit::pathname,
    &UrlPatternInit::search,   &UrlPatternInit::hash};

// Pattern: the values are pattern text, escaped where they come from the base URL.
// Url: the values are URL components and are canonicalised.
enum class InitType { Pattern, Url };

std::expected<UrlPatternInit, std::string> processInit(const UrlPatternInit& init, InitType type);

}  // namespace zora::url
