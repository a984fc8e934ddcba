#pragma once
// JSON text parsed into a value, noting the keys an object repeats. The value keeps the last of
// the repeated members, as the JSON library does; the notes let a record reader refuse a field
// that is given twice.

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zora::services::updater {

struct JsonWithRepeats {
  nlohmann::json value;
  // By the JSON pointer of the object ("" for the top level): each key it holds more than once.
  std::map<std::string, std::vector<std::string>> repeatedKeys;

  std::span<const std::string> repeatsAt(const std::string& pointer) const;
};

// Nothing when the text is not one JSON value.
std::optional<JsonWithRepeats> parseJsonWithRepeats(std::string_view text);

// "/a/b" for the member "b" of the member "a"; "~" and "/" escaped as the pointer syntax wants.
std::string childPointer(const std::string& pointer, std::string_view key);

}  // namespace zora::services::updater
