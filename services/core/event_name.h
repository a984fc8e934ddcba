#pragma once
// The rule for event names: Unicode letters and digits, `-`, `/`, `:` and `_` only. The rule is
// also what makes a name safe between single quotes in an emission script.

#include <expected>
#include <string>
#include <string_view>

#include "bridge/json_read.h"

namespace zora {

inline constexpr std::string_view kInvalidEventName =
    "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.";

bool isValidEventName(std::string_view name);

// An event name read from a command's arguments, already checked against the rule.
struct EventName {
  std::string value;
};

template <>
struct JsonReader<EventName> {
  static std::expected<EventName, std::string> read(const PageJson& value);
};

}  // namespace zora
