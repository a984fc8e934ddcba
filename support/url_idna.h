#pragma once
// Domain to ASCII for URL hosts: UTS #46 processing through ICU with the options the URL
// standard asks for (non-transitional, bidi and joiner checks, no STD3 or DNS-length rules).

#include <expected>
#include <string>
#include <string_view>

namespace zora::url {

// `domain` is valid UTF-8. Returns the ASCII form, or an error when IDNA processing fails or
// yields an empty name.
std::expected<std::string, std::string> domainToAscii(std::string_view domain);

}  // namespace zora::url
