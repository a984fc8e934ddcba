#pragma once
// Random bytes from the operating system's source (getrandom), for keys and identifiers.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>

namespace zora::random {

// Fills the whole buffer; fails with the system's error text.
std::expected<void, std::string> fill(std::span<std::uint8_t> buffer);

// `length` letters (upper and lower case) and digits, each equally likely; for names.
std::expected<std::string, std::string> alphanumeric(std::size_t length);

}  // namespace zora::random
