#pragma once
// Event targets as the page writes them ({"kind": "Window", "label": "main"}) and the filters
// by which an emission picks the listeners it reaches.

#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "bridge/event_bus.h"
#include "bridge/json_read.h"

namespace zora {

template <>
struct JsonReader<EventTarget> {
  static std::expected<EventTarget, std::string> read(const PageJson& value);
};

nlohmann::ordered_json toJson(const EventTarget& target);

namespace services::core {

// The listener targets an emission reaches; nullopt reaches every listener. Listeners with the
// target "Any" pass every filter.
using TargetFilter = std::optional<std::vector<EventTarget>>;

// The filter of an emission to `target`.
TargetFilter filterFor(const EventTarget& target);
bool passes(const TargetFilter& filter, const EventTarget& listener);

}  // namespace services::core
}  // namespace zora
