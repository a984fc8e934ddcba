#pragma once
// Z85, the ZeroMQ base-85 encoding: 4 bytes become 5 printable characters that need no escaping
// in scripts or headers. Used for the per-run key that page calls must carry.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>

namespace zora::z85 {

// The byte count must be a multiple of 4.
std::expected<std::string, std::string> encode(std::span<const std::uint8_t> bytes);

// Z85 text of `byteCount` bytes (a multiple of 4) drawn from the operating system; 16 bytes give a
// 20-character key. Fails with "unable to generate random bytes from the operating system: "
// followed by the system's error text.
std::expected<std::string, std::string> randomKey(std::size_t byteCount = 16);

}  // namespace zora::z85
