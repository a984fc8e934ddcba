#pragma once
// Base64 with the standard alphabet and canonical "=" padding, nothing else accepted (no line
// breaks, no white space, no stray bits in the last symbol). The error texts are part of the
// updater's messages, so they stay exactly as they are.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zora::base64 {

std::string encode(std::span<const std::uint8_t> bytes);
std::string encode(std::string_view bytes);

// Fails with "Invalid symbol <byte>, offset <index>.", "Invalid input length: <symbols>",
// "Invalid padding" or "Invalid last symbol <byte>, offset <index>." (decimal numbers), checked
// in that order.
std::expected<std::vector<std::uint8_t>, std::string> decode(std::string_view text);

}  // namespace zora::base64
