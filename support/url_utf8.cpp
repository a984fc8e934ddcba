/*
 * Walks UTF-8 text one code point at a time and writes code points back as bytes. In decodeUtf8
 * the lead byte fixes how many bytes must follow and the range of the second. A sequence that
 * fails gives U+FFFD and the count of bytes accepted so far, so a caller adding that length
 * resumes at the offending byte. appendUtf8 substitutes nothing, so it relies on being given a
 * scalar value.
 */
#include "support/url_utf8.h"

namespace zora::url {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

unsigned char byteAt(std::string_view bytes, std::size_t pos) {
  return static_cast<unsigned char>(bytes[pos]);
}

}  // namespace

// `pos` must lie below bytes.size(), because the lead byte is read unchecked.
DecodedCodePoint decodeUtf8(std::string_view bytes, std::size_t pos) {
  const unsigned char lead = byteAt(bytes, pos);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t needed = 0;
  char32_t value = 0;
  // The bounds of the second byte exclude overlong forms and surrogates up front.
  unsigned char lower = 0x80;
  unsigned char upper = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 2;
    value = lead & 0x0F;
    if (lead == 0xE0) lower = 0xA0;
    if (lead == 0xED) upper = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 3;
    value = lead & 0x07;
    if (lead == 0xF0) lower = 0x90;
    // F4 90 would already pass U+10FFFF.
    if (lead == 0xF4) upper = 0x8F;
  } else {
    return {kReplacement, 1, false};
  }
  std::size_t length = 1;
  for (std::size_t i = 0; i < needed; ++i) {
    if (pos + length >= bytes.size()) return {kReplacement, length, false};
    const unsigned char next = byteAt(bytes, pos + length);
    if (next < lower || next > upper) return {kReplacement, length, false};
    // Only the second byte has narrowed bounds.
    lower = 0x80;
    upper = 0xBF;
    // E2 82 AC grows from 0x2 to 0x82 to 0x20AC.
    value = (value << 6) | (next & 0x3F);
    ++length;
  }
  return {value, length, true};
}

void appendUtf8(std::string& out, char32_t codePoint) {
  auto put = [&out](unsigned value) { out.push_back(static_cast<char>(value)); };
  if (codePoint < 0x80) {
    put(codePoint);
  } else if (codePoint < 0x800) {
    put(0xC0 | (codePoint >> 6));
    put(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    put(0xE0 | (codePoint >> 12));
    put(0x80 | ((codePoint >> 6) & 0x3F));
    put(0x80 | (codePoint & 0x3F));
  } else {
    put(0xF0 | (codePoint >> 18));
    put(0x80 | ((codePoint >> 12) & 0x3F));
    put(0x80 | ((codePoint >> 6) & 0x3F));
    put(0x80 | (codePoint & 0x3F));
  }
}

}  // namespace zora::url
