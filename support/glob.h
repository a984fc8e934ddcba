#pragma once
// Shell-style wildcard matching of labels (window labels, event names, ...):
//   *      any run of characters, "/" included, possibly empty
//   ?      exactly one character
//   [...]  one character from the set: single characters and ranges "a-z"; "[!...]" or
//          "[^...]" negates; a "]" right after the opening (or the negation) is a member
//   \x     the character x itself
// Characters are Unicode code points of UTF-8 text. A malformed pattern never fails: an "[" with
// no closing "]" and a trailing "\" match themselves literally.

#include <string_view>

namespace zora::glob {

bool matches(std::string_view pattern, std::string_view text);

}  // namespace zora::glob
