/*
 * Checks event names one decoded code point at a time, and lets the JSON reader produce an
 * EventName only from text that passed.
 */
#include "services/core/event_name.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace zora {
namespace {

// Alphabetic, or a number of any kind (decimal, letter-like or other).
bool isAlphanumeric(UChar32 c) {
  if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
  const auto type = u_charType(c);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

bool isPunctuationAllowed(UChar32 c) {
  return c == '-' || c == '/' || c == ':' || c == '_';
}

}  // namespace

bool isValidEventName(std::string_view name) {
  // The offsets below are signed 32-bit, so a longer name would not keep its length in the cast.
  if (name.size() > static_cast<std::size_t>(INT32_MAX)) return false;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(name.data());
  const auto length = static_cast<std::int32_t>(name.size());
  std::int32_t at = 0;
  while (at < length) {
    UChar32 c = 0;
    // Moves `at` past the whole sequence and sets `c` negative for malformed UTF-8, which the next
    // line rejects. In "a b" the space at offset 1 ends the check with false.
    U8_NEXT(bytes, at, length, c);
    if (c < 0 || !(isAlphanumeric(c) || isPunctuationAllowed(c))) return false;
  }
  return true;
}

std::expected<EventName, std::string> JsonReader<EventName>::read(const PageJson& value) {
  auto text = readJson<std::string>(value);
  if (!text) return std::unexpected(text.error());
  if (!isValidEventName(*text)) return std::unexpected(std::string(kInvalidEventName));
  return EventName{std::move(*text)};
}

}  // namespace zora
