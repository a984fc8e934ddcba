/*
 * Copies the text between single quotes, closing and reopening them around each quote inside.
 */
#include "support/shell_quote.h"

namespace zora {

std::string shellQuote(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  quoted += '\'';
  return quoted;
}

}  // namespace zora
