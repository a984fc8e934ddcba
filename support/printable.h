#pragma once
// Outside text made safe for one line of standard error or a log file: no control characters,
// no terminal escapes, no bytes a terminal could misread, and no more than a glimpse of it.

#include <cstddef>
#include <string>
#include <string_view>

namespace zora {

// The text between double quotes: printable ASCII as it is (with `"` and `\` escaped), every
// other byte as \xNN. Longer than `maxBytes`, only its start is quoted, followed by its full
// length: "abc"... (40 bytes).
std::string printableQuoted(std::string_view text, std::size_t maxBytes);

}  // namespace zora
