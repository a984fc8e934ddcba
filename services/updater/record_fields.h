#pragma once
// Reading a JSON object as a record with named fields, as the updater's settings and manifests
// are read: a field may have an alias, a field given twice is refused, a missing required field
// and a value of the wrong type are named in the texts the page is shown.

#include <expected>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "bridge/json_read.h"

namespace zora::services::updater {

// A field: the key it is read under and, optionally, one more key accepted for it.
struct FieldName {
  std::string_view name;
  std::string_view alias = {};
};

class RecordFields {
 public:
  // Keys not among `fields` are ignored. Fails with invalidType(value, "a map") for a value that
  // is no object, and with "duplicate field `<name>`" for the first field given twice: under
  // both of its keys, or under a key the object repeats (`repeatedKeys`).
  static std::expected<RecordFields, std::string> read(const nlohmann::json& value,
                                                       std::span<const FieldName> fields,
                                                       std::span<const std::string> repeatedKeys);

  // Fails with "missing field `<name>`", or with the JSON reader's type message.
  template <class T>
  std::expected<T, std::string> required(std::string_view name) const {
    const nlohmann::json* value = find(name);
    if (value == nullptr) return std::unexpected("missing field `" + std::string(name) + "`");
    return readJson<T>(*value);
  }

  // A field that is missing or null is absent.
  template <class T>
  std::expected<std::optional<T>, std::string> optional(std::string_view name) const {
    const nlohmann::json* value = find(name);
    if (value == nullptr) return std::optional<T>();
    return readJson<std::optional<T>>(*value);
  }

  // The value of the field, under whichever of its keys it was given; null when absent.
  const nlohmann::json* find(std::string_view name) const;

 private:
  std::map<std::string_view, const nlohmann::json*, std::less<>> values_;
};

}  // namespace zora::services::updater
