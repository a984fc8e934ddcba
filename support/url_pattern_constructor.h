#pragma once
// Splits a whole-URL pattern string such as "https://*.example.com/books/:id" into the pattern
// text of each component.

#include <expected>
#include <string>
#include <string_view>

#include "support/url_pattern_init.h"

namespace zora::url {

std::expected<UrlPatternInit, std::string> parseConstructorString(std::string_view input);

}  // namespace zora::url
