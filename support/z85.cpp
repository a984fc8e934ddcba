/*
 * Turns bytes into Z85 text and makes random keys in that form. encode reads each group of 4 bytes
 * as one big-endian 32-bit number and writes it as five base-85 digits; randomKey fills a buffer
 * and passes it through encode.
 */
#include "support/z85.h"

#include <fmt/format.h>

#include <string_view>
#include <vector>

#include "support/random.h"

namespace zora::z85 {
namespace {

constexpr std::string_view kAlphabet =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
constexpr std::size_t kGroupBytes = 4;
constexpr std::size_t kGroupCharacters = 5;

}  // namespace

std::expected<std::string, std::string> encode(std::span<const std::uint8_t> bytes) {
  if (bytes.size() % kGroupBytes != 0) {
    return std::unexpected(
        fmt::format("Z85 needs a multiple of 4 bytes, not {} bytes", bytes.size()));
  }
  std::string text(bytes.size() / kGroupBytes * kGroupCharacters, '\0');
  for (std::size_t group = 0; group < bytes.size() / kGroupBytes; ++group) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < kGroupBytes; ++i) value = value << 8 | bytes[group * 4 + i];
    // Remainders come out lowest digit first, so the group is filled from its end. Bytes 00 00 00
    // 56 make 86, which becomes "00011".
    for (std::size_t i = kGroupCharacters; i-- > 0;) {
      text[group * kGroupCharacters + i] = kAlphabet[value % 85];
      value /= 85;
    }
  }
  return text;
}

std::expected<std::string, std::string> randomKey(std::size_t byteCount) {
  std::vector<std::uint8_t> bytes(byteCount);
  if (auto filled = random::fill(bytes); !filled) {
    return std::unexpected("unable to generate random bytes from the operating system: " +
                           filled.error());
  }
  // A count that is not a multiple of 4 is refused here, after the fill.
  return encode(bytes);
}

}  // namespace zora::z85
