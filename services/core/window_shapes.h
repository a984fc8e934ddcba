#pragma once
// The JSON shapes of window values as the page sees them (positions, sizes, monitors, themes)
// and the monitor lookups the window commands share.

#include <algorithm>
#include <array>
#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <ranges>
#include <string>
#include <vector>

#include "bridge/json_read.h"
#include "bridge/unknown_variant.h"
#include "platform/window.h"

namespace zora {

nlohmann::ordered_json toJson(platform::PhysicalPosition position);
nlohmann::ordered_json toJson(platform::PhysicalSize size);
nlohmann::ordered_json toJson(platform::CursorPosition position);
nlohmann::ordered_json toJson(const platform::Monitor& monitor);
// A monitor or null.
nlohmann::ordered_json toJson(const std::optional<platform::Monitor>& monitor);
nlohmann::ordered_json toJson(platform::Theme theme);

// A value in its page shape: the shapes above, or the JSON of a plain value.
template <class Value>
nlohmann::ordered_json answer(const Value& value) {
  if constexpr (requires { toJson(value); }) {
    return toJson(value);
  } else {
    return nlohmann::ordered_json(value);
  }
}

// A platform call's outcome as a command's: null, or its error text.
std::expected<nlohmann::ordered_json, std::string> fromPlatform(
    const std::expected<void, std::string>& done);

// The configuration's window record, camelCase keys and their aliases.
template <>
struct JsonReader<platform::WindowSpec> {
  static std::expected<platform::WindowSpec, std::string> read(const PageJson& value);
};

// The color forms of the configuration.
template <>
struct JsonReader<platform::Color> {
  static std::expected<platform::Color, std::string> read(const PageJson& value);
};

// The options of a further web view.
template <>
struct JsonReader<platform::WebViewSpec> {
  static std::expected<platform::WebViewSpec, std::string> read(const PageJson& value);
};

// A position or size argument: `{"Physical": ...}` in pixels, or `{"Logical": ...}` in logical
// units, which the target's scale factor turns into pixels.
struct PositionArgument {
  bool logical = false;
  double x = 0, y = 0;
  platform::PhysicalPosition physical(double scaleFactor) const;
};

struct SizeArgument {
  bool logical = false;
  double width = 0, height = 0;
  platform::PhysicalSize physical(double scaleFactor) const;
};

// One length: `{"Physical": n}` in pixels or `{"Logical": n}` in logical units.
struct PixelUnit {
  bool logical = false;
  double value = 0;
  std::uint32_t physical(double scaleFactor) const;
};

template <>
struct JsonReader<PixelUnit> {
  static std::expected<PixelUnit, std::string> read(const PageJson& value);
};

template <>
struct JsonReader<PositionArgument> {
  static std::expected<PositionArgument, std::string> read(const PageJson& value);
};

template <>
struct JsonReader<SizeArgument> {
  static std::expected<SizeArgument, std::string> read(const PageJson& value);
};

// One name of an enumeration as the page writes it, and its value.
template <class T>
struct NamedValue {
  std::string_view name;
  T value;
};

// The value that `value`, a string, names in the table; the argument errors of the bridge for
// anything else.
template <class T, std::size_t N>
std::expected<T, std::string> readNamed(const PageJson& value,
                                        const std::array<NamedValue<T>, N>& names) {
  if (!value.is_string()) return std::unexpected(invalidType(value, "variant identifier"));
  const auto& name = value.get_ref<const std::string&>();
  auto entry = std::ranges::find(names, name, &NamedValue<T>::name);
  if (entry == names.end()) {
    return std::unexpected(
        unknownVariant(name, names | std::views::transform(&NamedValue<T>::name)));
  }
  return entry->value;
}

// "East", "North", ... as the page names the edges and corners.
template <>
struct JsonReader<platform::ResizeDirection> {
  static std::expected<platform::ResizeDirection, std::string> read(const PageJson& value);
};

namespace services::core {

// The monitor whose area holds the physical point, if any.
std::optional<platform::Monitor> monitorAt(const std::vector<platform::Monitor>& monitors, double x,
                                           double y);

// The monitor that holds the centre of the window's frame, else the primary one.
std::optional<platform::Monitor> monitorOf(const platform::Window& window,
                                           const platform::Screen& screen);

}  // namespace services::core
}  // namespace zora
