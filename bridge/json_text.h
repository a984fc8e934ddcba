#pragma once
// The one way a JSON value becomes text for the page, whatever path carries it: answers,
// channel messages, event payloads and evaluated scripts. Strings that are not valid UTF-8 (a
// working folder or an environment value in another encoding) get U+FFFD for each invalid
// sequence instead of failing the dump.

#include <nlohmann/json.hpp>
#include <string>

namespace zora {

template <class Json>
std::string jsonText(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A JSON string literal of the text, with the same replacement.
inline std::string jsonStringLiteral(std::string_view text) {
  return jsonText(nlohmann::json(text));
}

}  // namespace zora
