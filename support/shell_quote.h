#pragma once
// Quoting for POSIX shell command lines.

#include <string>
#include <string_view>

namespace zora {

// `text` as one shell word that the shell reads back unchanged: in single quotes, each single
// quote inside written as '\''.
std::string shellQuote(std::string_view text);

}  // namespace zora
