#pragma once
// Canonical forms of single URL components, as the URL parser would produce them. URL Pattern
// uses these on the literal text of patterns and on the components of inputs to match.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace zora::url {

using Canonical = std::expected<std::string, std::string>;

Canonical canonicalizeProtocol(std::string_view value);
Canonical canonicalizeUsername(std::string_view value);
Canonical canonicalizePassword(std::string_view value);
Canonical canonicalizeHostname(std::string_view value);
Canonical canonicalizeIpv6Hostname(std::string_view value);
// `protocol` lets the scheme's default port canonicalise to "".
Canonical canonicalizePort(std::string_view value, std::optional<std::string_view> protocol = {});
Canonical canonicalizePathname(std::string_view value);
Canonical canonicalizeOpaquePathname(std::string_view value);
Canonical canonicalizeSearch(std::string_view value);
Canonical canonicalizeHash(std::string_view value);

}  // namespace zora::url
