#include "services/core/window_shapes.h"

#include <algorithm>
#include <array>
#include <ranges>
#include <string_view>

#include "bridge/unknown_variant.h"
#include "bridge/window_spec_json.h"

namespace zora {
namespace {

using platform::ResizeDirection;
using nlohmann::ordered_json;

struct DirectionName {
  ResizeDirection direction;
  std::string_view name;
};

constexpr std::array<DirectionName, 8> kDirections = {{
    {ResizeDirection::East, "East"},
    {ResizeDirection::North, "North"},
    {ResizeDirection::NorthEast, "NorthEast"},
    {ResizeDirection::NorthWest, "NorthWest"},
    {ResizeDirection::South, "South"},
    {ResizeDirection::SouthEast, "SouthEast"},
    {ResizeDirection::SouthWest, "SouthWest"},
    {ResizeDirection::West, "West"},
}};

}  // namespace

ordered_json toJson(platform::PhysicalPosition position) {
  return {{"x", position.x}, {"y", position.y}};
}

ordered_json toJson(platform::PhysicalSize size) {
  return {{"width", size.width}, {"height", size.height}};
}

ordered_json toJson(platform::CursorPosition position) {
  return {{"x", position.x}, {"y", position.y}};
}

ordered_json toJson(const platform::Monitor& monitor) {
  return {{"name", monitor.name ? ordered_json(*monitor.name) : ordered_json(nullptr)},
          {"size", toJson(monitor.size)},
          {"position", toJson(monitor.position)},
          {"scaleFactor", monitor.scaleFactor}};
}

ordered_json toJson(const std::optional<platform::Monitor>& monitor) {
  return monitor ? toJson(*monitor) : ordered_json(nullptr);
}

ordered_json toJson(platform::Theme theme) {
  return theme == platform::Theme::Dark ? "dark" : "light";
}

std::expected<ordered_json, std::string> fromPlatform(const std::expected<void, std::string>& done) {
  if (!done) return std::unexpected(done.error());
  return nullptr;
}

std::expected<platform::WindowSpec, std::string> JsonReader<platform::WindowSpec>::read(
    const PageJson& value) {
  return windowSpecFromJson(nlohmann::json(value));
}

std::expected<platform::Color, std::string> JsonReader<platform::Color>::read(
    const PageJson& value) {
  return colorFromJson(nlohmann::json(value));
}

std::expected<ResizeDirection, std::string> JsonReader<ResizeDirection>::read(
    const PageJson& value) {
  if (!value.is_string()) return std::unexpected(invalidType(value, "variant identifier"));
  const auto& name = value.get_ref<const std::string&>();
  auto entry = std::ranges::find(kDirections, name, &DirectionName::name);
  if (entry == kDirections.end()) {
    return std::unexpected(
        unknownVariant(name, kDirections | std::views::transform(&DirectionName::name)));
  }
  return entry->direction;
}

namespace services::core {

std::optional<platform::Monitor> monitorAt(const std::vector<platform::Monitor>& monitors,
                                           double x, double y) {
  auto holds = [x, y](const platform::Monitor& m) {
    return x >= m.position.x && y >= m.position.y &&
           x < static_cast<double>(m.position.x) + m.size.width &&
           y < static_cast<double>(m.position.y) + m.size.height;
  };
  auto found = std::ranges::find_if(monitors, holds);
  if (found == monitors.end()) return std::nullopt;
  return *found;
}

std::optional<platform::Monitor> monitorOf(const platform::Window& window,
                                           const platform::Screen& screen) {
  const platform::PhysicalPosition corner = window.outerPosition();
  const platform::PhysicalSize size = window.physicalOuterSize();
  auto found = monitorAt(screen.monitors(), corner.x + size.width / 2.0,
                         corner.y + size.height / 2.0);
  return found ? found : screen.primaryMonitor();
}

}  // namespace services::core
}  // namespace zora
