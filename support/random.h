#pragma once
// Random bytes from the operating system's source (getrandom), for keys and identifiers.

#include <cstdint>
#include <expected>
#include <span>
#include <string>

namespace zora::random {

// Fills the whole buffer; fails with the system's error text.
std::expected<void, std::string> fill(std::span<std::uint8_t> buffer);

}  // namespace zora::random
