/*
 * Picks one of three output forms from a label, then writes each piece of output as JSON text in
 * that form. Raw is the only form that skips text decoding.
 */
#include "services/shell/output_mode.h"

#include <charconv>
#include <cstdint>

#include "bridge/json_text.h"
#include "support/utf8.h"

namespace zora::services::shell {

std::expected<OutputMode, std::string> OutputMode::fromOption(
    const std::optional<std::string>& label) {
  if (!label) return OutputMode(Kind::Utf8, std::nullopt);
  if (*label == "raw") return OutputMode(Kind::Raw, std::nullopt);
  auto encoding = text_encoding::Encoding::forLabel(*label);
  if (!encoding) return std::unexpected(encoding.error());
  return OutputMode(Kind::Encoded, std::move(*encoding));
}

std::expected<std::string, std::string> OutputMode::toJson(std::string_view bytes) const {
  switch (kind_) {
    case Kind::Utf8:
      if (auto valid = utf8::validate(bytes); !valid) return std::unexpected(valid.error());
      return jsonStringLiteral(bytes);
    case Kind::Encoded:
      // The encoding is set whenever the kind is Encoded, so the dereference holds.
      return jsonStringLiteral(encoding_->decode(bytes));
    case Kind::Raw:
      break;
  }
  std::string array = "[";
  // A byte takes at most four characters, as in "255,", so the array never outgrows this.
  array.reserve(bytes.size() * 4 + 2);
  char digits[4];
  for (const char byte : bytes) {
    if (array.size() > 1) array += ',';
    // Without the cast, byte 0xFF would print as -1 where char is signed.
    const auto end =
        std::to_chars(digits, digits + sizeof digits, static_cast<std::uint8_t>(byte)).ptr;
    array.append(digits, end);
  }
  array += ']';
  return array;
}

}  // namespace zora::services::shell
