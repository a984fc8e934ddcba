/*
 * Collects an object's known fields under their main names, whichever key was used, and refuses
 * doubled ones. The record holds pointers into the JSON value and views of the field names, so
 * both must outlive it.
 */
#include "services/updater/record_fields.h"

#include <algorithm>

namespace zora::services::updater {

std::expected<RecordFields, std::string> RecordFields::read(
    const nlohmann::json& value, std::span<const FieldName> fields,
    std::span<const std::string> repeatedKeys) {
  if (!value.is_object()) return std::unexpected(invalidType(value, "a map"));
  RecordFields record;
  for (const FieldName& field : fields) {
    int occurrences = 0;
    for (std::string_view key : {field.name, field.alias}) {
      if (key.empty()) continue;
      auto found = value.find(key);
      if (found == value.end()) continue;
      // A repeated key counts as two because the parsed object holds it just once, so it alone
      // exceeds the limit.
      occurrences += std::ranges::count(repeatedKeys, key) > 0 ? 2 : 1;
      record.values_.emplace(field.name, &*found);
    }
    if (occurrences > 1)
      return std::unexpected("duplicate field `" + std::string(field.name) + "`");
  }
  return record;
}

const nlohmann::json* RecordFields::find(std::string_view name) const {
  auto found = values_.find(name);
  return found == values_.end() ? nullptr : found->second;
}

}  // namespace zora::services::updater
