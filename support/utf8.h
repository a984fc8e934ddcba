#pragma once
// Strict UTF-8: validation with precise error texts (where the first bad sequence starts and how
// long it is), appending a code point, and quoting a character for parser error messages.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace zora::utf8 {

// Fails with "invalid utf-8 sequence of {n} bytes from index {i}" when a sequence is malformed
// ({n} is the length of its longest valid prefix, at least 1) or with "incomplete utf-8 byte
// sequence from index {i}" when the input ends inside a sequence.
std::expected<void, std::string> validate(std::span<const std::uint8_t> bytes);
std::expected<void, std::string> validate(std::string_view bytes);

// Appends the UTF-8 form of a Unicode scalar value; anything else becomes U+FFFD.
void append(std::string& out, char32_t codePoint);

// The first character of `text` between single quotes, for error messages: printable ASCII and
// whole UTF-8 sequences as they are, any other byte as \xNN.
std::string quoteFirstCharacter(std::string_view text);

}  // namespace zora::utf8
