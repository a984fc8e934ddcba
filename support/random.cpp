/*
 * Reads kernel randomness until a buffer is full, and maps such bytes onto characters without
 * favouring any of them.
 */
#include "support/random.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace zora::random {
namespace {

constexpr std::string_view kAlphanumerics =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

}  // namespace

std::expected<void, std::string> fill(std::span<std::uint8_t> buffer) {
  std::size_t filled = 0;
  while (filled < buffer.size()) {
    // getrandom() may deliver fewer bytes than asked for, so each round requests only the part
    // still missing.
    const ssize_t count = getrandom(buffer.data() + filled, buffer.size() - filled, 0);
    if (count < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(std::string(std::strerror(errno)));
    }
    filled += static_cast<std::size_t>(count);
  }
  return {};
}

std::expected<std::string, std::string> alphanumeric(std::size_t length) {
  // Bytes from the top of the range would favour the first characters; they are drawn again.
  constexpr std::size_t kUnbiasedLimit = 256 - 256 % kAlphanumerics.size();
  std::string text;
  while (text.size() < length) {
    std::array<std::uint8_t, 32> bytes{};
    if (auto filled = fill(bytes); !filled) return std::unexpected(filled.error());
    for (const std::uint8_t byte : bytes) {
      // With 62 characters the limit is 256 - 8 = 248, so each character has exactly four byte
      // values. Byte 249 would otherwise be a fifth one for 'B'.
      if (byte < kUnbiasedLimit && text.size() < length) {
        text += kAlphanumerics[byte % kAlphanumerics.size()];
      }
    }
  }
  return text;
}

}  // namespace zora::random
