#include "bridge/json_read.h"

#include <fmt/format.h>

namespace zora {

std::string describeJsonValue(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::boolean:
      return fmt::format("boolean `{}`", value.get<bool>());
    case nlohmann::json::value_t::string:
      return "string " + value.dump();
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
      return fmt::format("integer `{}`", value.dump());
    case nlohmann::json::value_t::number_float:
      return fmt::format("floating point `{}`", value.get<double>());
    case nlohmann::json::value_t::array:
      return "sequence";
    case nlohmann::json::value_t::object:
      return "map";
    case nlohmann::json::value_t::binary:
      return "bytes";
    case nlohmann::json::value_t::discarded:
      break;
  }
  return "unknown value";
}

std::string invalidType(const nlohmann::json& value, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", describeJsonValue(value), expected);
}

std::expected<void, std::string> integerInRange(const nlohmann::json& v, std::int64_t low,
                                                std::uint64_t high, const char* name) {
  if (v.is_number_unsigned()) {
    if (v.get<std::uint64_t>() <= high) return {};
  } else if (v.is_number_integer()) {
    std::int64_t n = v.get<std::int64_t>();
    if (n >= low && (n < 0 || static_cast<std::uint64_t>(n) <= high)) return {};
  } else {
    return std::unexpected(invalidType(v, name));
  }
  return std::unexpected(fmt::format("invalid value: integer `{}`, expected {}", v.dump(), name));
}

}  // namespace zora
