/*
 * Converts between bytes and Base64 text. Encoding takes three bytes at a time and pads the last
 * group. Decoding first checks the whole text (symbols, length, padding, spare bits) and converts
 * only afterwards, so the conversion loop meets valid symbols only and a rejected text yields no
 * partial result.
 */
#include "support/base64.h"

#include <fmt/format.h>

#include <array>

namespace zora::base64 {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kPad = '=';
constexpr std::uint8_t kNotASymbol = 0xFF;

// The reverse of the alphabet, indexed by byte value: "A" gives 0 and "/" gives 63. Real values
// end at 63, so 0xFF cannot be mistaken for one.
constexpr std::array<std::uint8_t, 256> kSymbolValues = [] {
  std::array<std::uint8_t, 256> values{};
  values.fill(kNotASymbol);
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    values[static_cast<std::uint8_t>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
  }
  return values;
}();

std::uint8_t valueOf(char symbol) {
  // Without the cast, bytes above 0x7F would become negative indices where char is signed.
  return kSymbolValues[static_cast<std::uint8_t>(symbol)];
}

std::string invalidSymbol(char symbol, std::size_t offset) {
  return fmt::format("Invalid symbol {}, offset {}.", static_cast<std::uint8_t>(symbol), offset);
}

// Finds where the symbols end and the padding starts; only "=" may follow the first "=".
std::expected<std::size_t, std::string> symbolCount(std::string_view text) {
  const std::size_t padStart = text.find(kPad);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool isPad = text[i] == kPad;
    if (!isPad && valueOf(text[i]) == kNotASymbol)
      return std::unexpected(invalidSymbol(text[i], i));
    // A symbol after the padding is reported as a misplaced "=" at the first pad: "TQ=A" gives
    // symbol 61, offset 2.
    if (!isPad && i > padStart) return std::unexpected(invalidSymbol(kPad, padStart));
  }
  return padStart == std::string_view::npos ? text.size() : padStart;
}

}  // namespace

std::string encode(std::span<const std::uint8_t> bytes) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t available = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t group = static_cast<std::uint32_t>(bytes[i]) << 16;
    if (available > 1) group |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
    if (available > 2) group |= bytes[i + 2];
    for (std::size_t k = 0; k < 4; ++k) {
      // n bytes need n + 1 symbols: the single byte 0x4D makes the group 0x4D0000, hence symbols
      // 19 and 16 and two pads, "TQ==".
      text.push_back(k <= available ? kAlphabet[(group >> (18 - 6 * k)) & 0x3F] : kPad);
    }
  }
  return text;
}

std::string encode(std::string_view bytes) {
  return encode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::expected<std::vector<std::uint8_t>, std::string> decode(std::string_view text) {
  const auto symbols = symbolCount(text);
  if (!symbols) return std::unexpected(symbols.error());
  const std::size_t leftover = *symbols % 4;
  // A single leftover symbol carries 6 bits, too few for a byte.
  if (leftover == 1) return std::unexpected(fmt::format("Invalid input length: {}", *symbols));
  const std::size_t expectedPads = leftover == 0 ? 0 : 4 - leftover;
  if (text.size() - *symbols != expectedPads) return std::unexpected("Invalid padding");
  // The bits of the last symbol that fall past the final byte must be zero (canonical form).
  if (leftover != 0) {
    const std::size_t last = *symbols - 1;
    // Two leftover symbols hold 12 bits for one byte, so 4 are spare; three hold 18 bits for two
    // bytes, so 2 are spare.
    const std::uint8_t unusedBits = leftover == 2 ? 0x0F : 0x03;
    if ((valueOf(text[last]) & unusedBits) != 0) {
      return std::unexpected(fmt::format("Invalid last symbol {}, offset {}.",
                                         static_cast<std::uint8_t>(text[last]), last));
    }
  }

  std::vector<std::uint8_t> bytes;
  bytes.reserve(*symbols * 3 / 4);
  std::uint32_t accumulator = 0;
  int bitCount = 0;
  for (std::size_t i = 0; i < *symbols; ++i) {
    accumulator = (accumulator << 6) | valueOf(text[i]);
    bitCount += 6;
    if (bitCount >= 8) {
      bitCount -= 8;
      // Bits of earlier bytes still sit above the new one; the cast drops them, and the shift by 6
      // eventually pushes them out.
      bytes.push_back(static_cast<std::uint8_t>(accumulator >> bitCount));
    }
  }
  return bytes;
}

}  // namespace zora::base64
