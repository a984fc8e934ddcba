#pragma once
// Typed reading of JSON values from the page, with the messages the page is shown when a value
// has the wrong type: "invalid type: string \"x\", expected u32".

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

// How a JSON value reads in a type error: `string "x"`, "integer `5`", "map", ...
std::string describeJsonValue(const nlohmann::json& value);
std::string invalidType(const nlohmann::json& value, std::string_view expected);

template <class T>
struct JsonReader;

template <class T>
std::expected<T, std::string> readJson(const nlohmann::json& value) {
  return JsonReader<T>::read(value);
}

template <>
struct JsonReader<nlohmann::json> {
  static std::expected<nlohmann::json, std::string> read(const nlohmann::json& v) { return v; }
};

template <>
struct JsonReader<bool> {
  static std::expected<bool, std::string> read(const nlohmann::json& v) {
    if (!v.is_boolean()) return std::unexpected(invalidType(v, "a boolean"));
    return v.get<bool>();
  }
};

template <>
struct JsonReader<std::string> {
  static std::expected<std::string, std::string> read(const nlohmann::json& v) {
    if (!v.is_string()) return std::unexpected(invalidType(v, "a string"));
    return v.get<std::string>();
  }
};

template <>
struct JsonReader<double> {
  static std::expected<double, std::string> read(const nlohmann::json& v) {
    if (!v.is_number()) return std::unexpected(invalidType(v, "f64"));
    return v.get<double>();
  }
};

// The name an integer type has in messages: u8, u32, i64, ...
template <class T>
constexpr const char* integerName() {
  if constexpr (std::is_same_v<T, std::uint8_t>) return "u8";
  if constexpr (std::is_same_v<T, std::uint16_t>) return "u16";
  if constexpr (std::is_same_v<T, std::uint32_t>) return "u32";
  if constexpr (std::is_same_v<T, std::uint64_t>) return "u64";
  if constexpr (std::is_same_v<T, std::int32_t>) return "i32";
  if constexpr (std::is_same_v<T, std::int64_t>) return "i64";
}

std::expected<void, std::string> integerInRange(const nlohmann::json& v, std::int64_t low,
                                                std::uint64_t high, const char* name);

template <class T>
requires std::is_integral_v<T> &&(!std::is_same_v<T, bool>)struct JsonReader<T> {
  static std::expected<T, std::string> read(const nlohmann::json& v) {
    auto inRange =
        integerInRange(v, static_cast<std::int64_t>(std::numeric_limits<T>::min()),
                       static_cast<std::uint64_t>(std::numeric_limits<T>::max()), integerName<T>());
    if (!inRange) return std::unexpected(inRange.error());
    return v.is_number_unsigned() ? static_cast<T>(v.get<std::uint64_t>())
                                  : static_cast<T>(v.get<std::int64_t>());
  }
};

template <class T>
struct JsonReader<std::optional<T>> {
  static std::expected<std::optional<T>, std::string> read(const nlohmann::json& v) {
    if (v.is_null()) return std::optional<T>();
    auto value = readJson<T>(v);
    if (!value) return std::unexpected(value.error());
    return std::optional<T>(std::move(*value));
  }
};

template <class T>
struct JsonReader<std::vector<T>> {
  static std::expected<std::vector<T>, std::string> read(const nlohmann::json& v) {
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
  static std::expected<std::map<std::string, T>, std::string> read(const nlohmann::json& v) {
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

template <>
struct JsonReader<nlohmann::json::object_t> {
  static std::expected<nlohmann::json::object_t, std::string> read(const nlohmann::json& v) {
    if (!v.is_object()) return std::unexpected(invalidType(v, "a map"));
    return v.get<nlohmann::json::object_t>();
  }
};

}  // namespace zora
