#pragma once
// UTF-8 stepping for the URL code: decode one code point at a time (invalid sequences are
// reported with the length of their maximal subpart, as the WHATWG decoder consumes them) and
// encode a code point.

#include <cstddef>
#include <string>
#include <string_view>

namespace zora::url {

struct DecodedCodePoint {
  char32_t value;      // U+FFFD when the sequence is invalid
  std::size_t length;  // bytes consumed, at least 1
  bool valid;
};

DecodedCodePoint decodeUtf8(std::string_view bytes, std::size_t pos);

void appendUtf8(std::string& out, char32_t codePoint);

}  // namespace zora::url
