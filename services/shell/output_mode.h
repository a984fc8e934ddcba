#pragma once
// The form a program's output reaches the page in: strict UTF-8 text, text of a named encoding,
// or raw bytes.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "support/text_encoding.h"

namespace zora::services::shell {

class OutputMode {
 public:
  // From the "encoding" option: absent is UTF-8, "raw" bytes, anything else a WHATWG label
  // ("unknown encoding {label}" when the standard has no such label).
  static std::expected<OutputMode, std::string> fromOption(const std::optional<std::string>& label);

  bool isRaw() const { return kind_ == Kind::Raw; }

  // The output as JSON text: a string in the text modes (strict UTF-8 fails with the validator's
  // text; an encoding drops a leading byte order mark and replaces malformed sequences), an
  // array of byte values in raw mode. Written straight to text: a JSON value per byte would
  // take many times the output's size.
  std::expected<std::string, std::string> toJson(std::string_view bytes) const;

 private:
  enum class Kind { Utf8, Encoded, Raw };
  OutputMode(Kind kind, std::optional<text_encoding::Encoding> encoding)
      : kind_(kind), encoding_(std::move(encoding)) {}

  Kind kind_;
  std::optional<text_encoding::Encoding> encoding_;
};

}  // namespace zora::services::shell
