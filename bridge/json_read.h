#pragma once
// Typed reading of JSON values from the page, with the messages the page is shown when a value
// has the wrong type: "invalid type: string \"x\", expected u32". The readers take either JSON
// flavour: the page's own (members in the order it wrote them) or the sorted one.

#include <cstdint>
#include <expected>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace zora {

// JSON as the page sent it: objects keep their members in the page's order.
using PageJson = nlohmann::ordered_json;

template <class J>
concept JsonValue = nlohmann::detail::is_basic_json<J>::value;

// How a JSON value reads in a type error: `string "x"`, "integer `5`", "map", ...
template <JsonValue J>
std::string describeJsonValue(const J& value);
template <JsonValue J>
std::string invalidType(const J& value, std::string_view expected);

template <class T>
struct JsonReader;

template <class T, JsonValue J>
std::expected<T, std::string> readJson(const J& value) {
  return JsonReader<T>::read(value);
}

// A JSON value as it is, in the flavour asked for.
template <JsonValue T>
struct JsonReader<T> {
  template <JsonValue J>
  static std::expected<T, std::string> read(const J& v) {
    return T(v);
  }
};

template <>
struct JsonReader<bool> {
  template <JsonValue J>
  static std::expected<bool, std::string> read(const J& v) {
    if (!v.is_boolean()) return std::unexpected(invalidType(v, "a boolean"));
    return v.template get<bool>();
  }
};

template <>
struct JsonReader<std::string> {
  template <JsonValue J>
  static std::expected<std::string, std::string> read(const J& v) {
    if (!v.is_string()) return std::unexpected(invalidType(v, "a string"));
    return v.template get<std::string>();
  }
};

template <>
struct JsonReader<double> {
  template <JsonValue J>
  static std::expected<double, std::string> read(const J& v) {
    if (!v.is_number()) return std::unexpected(invalidType(v, "f64"));
    return v.template get<double>();
  }
};

// The name an integer type has in messages: u8, u32, i64, ... Any other type fails to compile.
template <class T>
constexpr const char* integerName() {
  using std::is_same_v;
  constexpr const char* name = is_same_v<T, std::uint8_t>    ? "u8"
                               : is_same_v<T, std::uint16_t> ? "u16"
                               : is_same_v<T, std::uint32_t> ? "u32"
                               : is_same_v<T, std::uint64_t> ? "u64"
                               : is_same_v<T, std::int8_t>   ? "i8"
                               : is_same_v<T, std::int16_t>  ? "i16"
                               : is_same_v<T, std::int32_t>  ? "i32"
                               : is_same_v<T, std::int64_t>  ? "i64"
                                                             : nullptr;
  static_assert(name != nullptr, "an integer type the page's numbers are not read as");
  return name;
}

template <JsonValue J>
std::expected<void, std::string> integerInRange(const J& v, std::int64_t low, std::uint64_t high,
                                                const char* name);

template <class T>
requires std::is_integral_v<T> &&(!std::is_same_v<T, bool>)struct JsonReader<T> {
  template <JsonValue J>
  static std::expected<T, std::string> read(const J& v) {
    auto inRange =
        integerInRange(v, static_cast<std::int64_t>(std::numeric_limits<T>::min()),
                       static_cast<std::uint64_t>(std::numeric_limits<T>::max()), integerName<T>());
    if (!inRange) return std::unexpected(inRange.error());
    return v.is_number_unsigned() ? static_cast<T>(v.template get<std::uint64_t>())
                                  : static_cast<T>(v.template get<std::int64_t>());
  }
};

template <class T>
struct JsonReader<std::optional<T>> {
  template <JsonValue J>
  static std::expected<std::optional<T>, std::string> read(const J& v) {
    if (v.is_null()) return std::optional<T>();
    auto value = readJson<T>(v);
    if (!value) return std::unexpected(value.error());
    return std::optional<T>(std::move(*value));
  }
};

template <class T>
struct JsonReader<std::vector<T>> {
  template <JsonValue J>
  static std::expected<std::vector<T>, std::string> read(const J& v) {
    if (!v.is_array()) return std::unexpected(invalidType(v, "a sequence"));
    std::vector<T> out;
    out.reserve(v.size());
    for (const auto& item : v) {
      auto value = readJson<T>(item);
      if (!value) return std::unexpected(value.error());
      out.push_back(std::move(*value));
    }
    return out;
  }
};

template <class T>
struct JsonReader<std::map<std::string, T>> {
  template <JsonValue J>
  static std::expected<std::map<std::string, T>, std::string> read(const J& v) {
    if (!v.is_object()) return std::unexpected(invalidType(v, "a map"));
    std::map<std::string, T> out;
    for (const auto& [key, item] : v.items()) {
      auto value = readJson<T>(item);
      if (!value) return std::unexpected(value.error());
      out.emplace(key, std::move(*value));
    }
    return out;
  }
};

}  // namespace zora
