#include "services/shell/output_mode.h"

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

std::expected<nlohmann::ordered_json, std::string> OutputMode::decode(
    std::string_view bytes) const {
  switch (kind_) {
    case Kind::Utf8:
      if (auto valid = utf8::validate(bytes); !valid) return std::unexpected(valid.error());
      return nlohmann::ordered_json(std::string(bytes));
    case Kind::Encoded:
      return nlohmann::ordered_json(encoding_->decode(bytes));
    case Kind::Raw:
      break;
  }
  nlohmann::ordered_json values = nlohmann::ordered_json::array();
  for (const char byte : bytes) values.push_back(static_cast<std::uint8_t>(byte));
  return values;
}

}  // namespace zora::services::shell
