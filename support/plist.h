#pragma once
// Reads one string from a property list such as an application bundle's "Info.plist", in its XML
// or its binary ("bplist00") form. Only the top-level dictionary is searched.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace zora::plist {

// The string stored under `key` in the top-level dictionary. Fails when the data is no property
// list, is malformed, or holds no string under that key.
std::expected<std::string, std::string> readString(std::span<const std::uint8_t> bytes,
                                                   std::string_view key);

}  // namespace zora::plist
