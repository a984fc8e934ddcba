#pragma once
// Splits URL Pattern text into tokens: literal characters, ":name" groups, "(regexp)" groups,
// "{" "}" grouping, modifiers and "*".

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace zora::url {

enum class TokenType {
  Open,           // {
  Close,          // }
  Regexp,         // (...)
  Name,           // :name
  Char,           // a literal code point
  EscapedChar,    // \x
  OtherModifier,  // ? or +
  Asterisk,       // *
  End,
  InvalidChar,  // only under the lenient policy
};

struct Token {
  TokenType type;
  std::size_t index;       // byte offset in the pattern
  std::string_view value;  // the name, the regexp body, or the character itself
};

enum class TokenizePolicy { Strict, Lenient };

// Under the strict policy a malformed group is an error; under the lenient policy it becomes an
// InvalidChar token.
std::expected<std::vector<Token>, std::string> tokenize(std::string_view input,
                                                        TokenizePolicy policy);

// Whether `codePoint` may appear in a ":name" group, first or later.
bool isValidNameCodePoint(char32_t codePoint, bool first);

}  // namespace zora::url
