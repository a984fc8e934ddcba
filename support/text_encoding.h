#pragma once
// Text encodings of the WHATWG Encoding Standard: a label ("latin1", " GBK ") names an encoding,
// whose decoder turns bytes into UTF-8 the way browsers do: a leading byte order mark of the
// encoding is dropped and each malformed sequence becomes U+FFFD. Decoders are built on ICU.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace zora::text_encoding {

struct Label {
  std::string_view label;  // lower case, as the standard lists it
  std::string_view encodingName;
};

// The standard's whole label table, sorted by label.
std::span<const Label> allLabels();

class Encoding {
 public:
  // ASCII case-insensitive, surrounding ASCII white space ignored; fails with
  // "unknown encoding {label}" (the label as given).
  static std::expected<Encoding, std::string> forLabel(std::string_view label);

  // The standard's name, e.g. "windows-1252" for the label "latin1".
  std::string_view name() const { return name_; }

  std::string decode(std::span<const std::uint8_t> bytes) const;
  std::string decode(std::string_view bytes) const;

 private:
  explicit Encoding(std::string_view name) : name_(name) {}

  std::string_view name_;
};

}  // namespace zora::text_encoding
