/*
 * Escapes and unescapes URL text byte by byte, without looking at the structure of the URL.
 * Decoding has two stages, bytes first and UTF-8 repair second, because one character can be
 * spread over several escapes, as in "%C3%A9".
 */
#include "support/percent_encoding.h"

#include "support/url_utf8.h"

namespace zora::url {

namespace {

constexpr std::string_view kUpperHex = "0123456789ABCDEF";

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void appendPercentEncoded(std::string& out, std::string_view input, const PercentEncodeSet& set,
                          bool spaceAsPlus) {
  for (char c : input) {
    const auto byte = static_cast<unsigned char>(c);
    // Tested before the set, so a space becomes "+" even when the set contains it.
    if (spaceAsPlus && byte == ' ') {
      out.push_back('+');
    } else if (set.contains(byte)) {
      // "%" is escaped only if the set names it: kPathSet leaves "%20" alone, while kComponentSet
      // turns it into "%2520".
      out.push_back('%');
      out.push_back(kUpperHex[byte >> 4]);
      out.push_back(kUpperHex[byte & 0xF]);
    } else {
      out.push_back(c);
    }
  }
}

std::string percentEncode(std::string_view input, const PercentEncodeSet& set, bool spaceAsPlus) {
  std::string out;
  out.reserve(input.size());
  appendPercentEncoded(out, input, set, spaceAsPlus);
  return out;
}

std::string percentDecodeBytes(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    // Output is not scanned again, so "%2541" gives "%41". A cut-off "%4" is copied through.
    if (input[i] == '%' && i + 2 < input.size() && hexValue(input[i + 1]) >= 0 &&
        hexValue(input[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hexValue(input[i + 1]) * 16 + hexValue(input[i + 2])));
      i += 2;
    } else {
      out.push_back(input[i]);
    }
  }
  return out;
}

std::size_t validUtf8Prefix(std::string_view bytes) {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
      ++pos;
      continue;
    }
    const DecodedCodePoint decoded = decodeUtf8(bytes, pos);
    if (!decoded.valid) return pos;
    pos += decoded.length;
  }
  return pos;
}

std::string toValidUtf8(std::string_view bytes) {
  std::size_t pos = validUtf8Prefix(bytes);
  std::string out(bytes.substr(0, pos));
  while (pos < bytes.size()) {
    const DecodedCodePoint decoded = decodeUtf8(bytes, pos);
    appendUtf8(out, decoded.value);
    // The loop ends only if the length is non-zero for invalid sequences too.
    pos += decoded.length;
  }
  return out;
}

std::string percentDecode(std::string_view input) {
  std::string bytes = percentDecodeBytes(input);
  if (validUtf8Prefix(bytes) == bytes.size()) return bytes;
  return toValidUtf8(bytes);
}

}  // namespace zora::url
