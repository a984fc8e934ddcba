#pragma once
// Lexical path normalization: "." is dropped, ".." removes the component before it (nothing at
// the start), and nothing touches the file system.

#include <span>
#include <string>
#include <string_view>

namespace zora::services::core::path {

// Normalized without making it absolute; a trailing separator of the input is kept.
std::string normalize(std::string_view path);
// The elements joined with "/" and normalized; "." when nothing is left.
std::string join(std::span<const std::string> elements);
// `cwd` with each element appended (an absolute one replaces what came before), normalized.
std::string resolve(std::string_view cwd, std::span<const std::string> elements);
// `tail` below `base`; a leading separator of `tail` does not make it replace `base`.
std::string appendBelow(std::string_view base, std::string_view tail);

}  // namespace zora::services::core::path
