/*
 * Renders arbitrary bytes as one quoted line of printable ASCII.
 */
#include "support/printable.h"

#include <fmt/format.h>

namespace zora {

// The limit counts input bytes, not output: "abcde" with a limit of 3 gives "abc"... (5 bytes).
std::string printableQuoted(std::string_view text, std::size_t maxBytes) {
  const std::string_view shown = text.substr(0, maxBytes);
  std::string out = "\"";
  for (char c : shown) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte >= 0x20 && byte < 0x7f) {
      out += c;
    } else {
      out += fmt::format("\\x{:02x}", byte);
    }
  }
  out += '"';
  if (shown.size() < text.size()) out += fmt::format("... ({} bytes)", text.size());
  return out;
}

}  // namespace zora
