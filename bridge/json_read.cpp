/*
 * Words the type errors and checks the integer ranges that the readers in the header rely on.
 * integerInRange reports a wrong type through invalidType, which describes the value through
 * describeJsonValue. The templates are defined here, so other sources can link only the flavours
 * instantiated at the end.
 */
#include "bridge/json_read.h"

#include <fmt/format.h>

#include "bridge/json_text.h"

namespace zora {

template <JsonValue J>
std::string describeJsonValue(const J& value) {
  // Both JSON flavours share one value_t, so these labels serve ordered_json too.
  switch (value.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::boolean:
      return fmt::format("boolean `{}`", value.template get<bool>());
    case nlohmann::json::value_t::string:
      return "string " + jsonText(value);
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
      return fmt::format("integer `{}`", jsonText(value));
    case nlohmann::json::value_t::number_float:
      return fmt::format("floating point `{}`", value.template get<double>());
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

template <JsonValue J>
std::string invalidType(const J& value, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", describeJsonValue(value), expected);
}

template <JsonValue J>
std::expected<void, std::string> integerInRange(const J& v, std::int64_t low, std::uint64_t high,
                                                const char* name) {
  // Unsigned values must be tested first, since is_number_integer is true for them as well. Read
  // as int64, 18446744073709551615 would become -1 and pass as an i8.
  if (v.is_number_unsigned()) {
    if (v.template get<std::uint64_t>() <= high) return {};
  } else if (v.is_number_integer()) {
    std::int64_t n = v.template get<std::int64_t>();
    // A negative number is compared with low only, because the cast would make it huge: for i8, -5
    // passes since it is at least -128, while for u8 it already fails against 0.
    if (n >= low && (n < 0 || static_cast<std::uint64_t>(n) <= high)) return {};
  } else {
    // A fraction ends here as a wrong type, not as out of range: "invalid type: floating point
    // `5.5`, expected u32".
    return std::unexpected(invalidType(v, name));
  }
  return std::unexpected(
      fmt::format("invalid value: integer `{}`, expected {}", jsonText(v), name));
}

// The two flavours of JSON the bridge reads.
template std::string describeJsonValue(const nlohmann::json&);
template std::string describeJsonValue(const nlohmann::ordered_json&);
template std::string invalidType(const nlohmann::json&, std::string_view);
template std::string invalidType(const nlohmann::ordered_json&, std::string_view);
template std::expected<void, std::string> integerInRange(const nlohmann::json&, std::int64_t,
                                                         std::uint64_t, const char*);
template std::expected<void, std::string> integerInRange(const nlohmann::ordered_json&,
                                                         std::int64_t, std::uint64_t, const char*);

}  // namespace zora
