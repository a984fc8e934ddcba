/*
 * Checks UTF-8 strictly, encodes code points and quotes a character for messages. shapeOf turns a
 * lead byte into the ranges its continuation bytes must meet, and sequenceAt tests the actual
 * bytes against them. validate repeats that from sequence to sequence and stops at the first
 * error, while quoteFirstCharacter uses it once to decide whether a character can be shown whole.
 */
#include "support/utf8.h"

#include <fmt/format.h>

#include <array>

namespace zora::utf8 {
namespace {

struct ByteRange {
  std::uint8_t low;
  std::uint8_t high;
};

// The continuation bytes a lead byte admits (Unicode's table of well-formed byte sequences);
// `count` is 0 for ASCII and for a byte that cannot start a sequence.
struct SequenceShape {
  std::size_t count;
  std::array<ByteRange, 3> continuation;
};

constexpr ByteRange kTail{0x80, 0xBF};

SequenceShape shapeOf(std::uint8_t lead) {
  if (lead < 0x80) return {0, {}};
  if (lead >= 0xC2 && lead <= 0xDF) return {1, {kTail}};
  if (lead == 0xE0) return {2, {ByteRange{0xA0, 0xBF}, kTail}};
  if (lead == 0xED) return {2, {ByteRange{0x80, 0x9F}, kTail}};
  // E0 and ED have returned above with their narrower second byte, so this wider range must stay
  // below them.
  if (lead >= 0xE1 && lead <= 0xEF) return {2, {kTail, kTail}};
  if (lead == 0xF0) return {3, {ByteRange{0x90, 0xBF}, kTail, kTail}};
  if (lead >= 0xF1 && lead <= 0xF3) return {3, {kTail, kTail, kTail}};
  if (lead == 0xF4) return {3, {ByteRange{0x80, 0x8F}, kTail, kTail}};
  return {0, {}};
}

// Length of the well-formed sequence at `index`, or an error text.
std::expected<std::size_t, std::string> sequenceAt(std::span<const std::uint8_t> bytes,
                                                   std::size_t index) {
  const std::uint8_t lead = bytes[index];
  if (lead < 0x80) return 1;
  const SequenceShape shape = shapeOf(lead);
  // ASCII has already returned, so a count of 0 here means a byte that cannot lead, such as 80, C0
  // or FF.
  if (shape.count == 0) {
    return std::unexpected(fmt::format("invalid utf-8 sequence of 1 bytes from index {}", index));
  }
  for (std::size_t k = 0; k < shape.count; ++k) {
    const std::size_t position = index + 1 + k;
    // Every byte before this one fitted, so the input is cut short rather than malformed: E2 82 at
    // the very end is reported as incomplete.
    if (position >= bytes.size()) {
      return std::unexpected(fmt::format("incomplete utf-8 byte sequence from index {}", index));
    }
    const ByteRange range = shape.continuation[k];
    if (bytes[position] < range.low || bytes[position] > range.high) {
      // k + 1 counts the lead and the k continuation bytes that fitted. E2 82 41 fails at k = 1
      // and is reported as 2 bytes.
      return std::unexpected(
          fmt::format("invalid utf-8 sequence of {} bytes from index {}", k + 1, index));
    }
  }
  return shape.count + 1;
}

}  // namespace

std::expected<void, std::string> validate(std::span<const std::uint8_t> bytes) {
  std::size_t index = 0;
  while (index < bytes.size()) {
    auto length = sequenceAt(bytes, index);
    if (!length) return std::unexpected(std::move(length.error()));
    // The length is at least 1, so the loop always advances.
    index += *length;
  }
  return {};
}

std::expected<void, std::string> validate(std::string_view bytes) {
  return validate(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

void append(std::string& out, char32_t codePoint) {
  const bool isSurrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
  // Replaced before the length is chosen, so D800 comes out as EF BF BD and never as an encoded
  // surrogate.
  if (isSurrogate || codePoint > 0x10FFFF) codePoint = 0xFFFD;
  if (codePoint < 0x80) {
    out.push_back(static_cast<char>(codePoint));
  } else if (codePoint < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else if (codePoint < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  }
}

std::string quoteFirstCharacter(std::string_view text) {
  if (text.empty()) return "''";
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  const std::uint8_t first = bytes[0];
  if (first >= 0x20 && first < 0x7F) return fmt::format("'{}'", text.front());
  if (first >= 0x80) {
    // A malformed or cut-off sequence falls through to the escape, which shows its first byte
    // alone: a lone E2 gives '\xE2'.
    if (auto length = sequenceAt(bytes, 0)) return fmt::format("'{}'", text.substr(0, *length));
  }
  return fmt::format("'\\x{:02X}'", first);
}

}  // namespace zora::utf8
