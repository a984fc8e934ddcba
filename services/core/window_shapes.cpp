/*
 * Turns JSON from the page into typed window values, and platform values back into JSON. Tagged
 * arguments pass through unitOf for their unit and amountIn for their number, and are kept as
 * doubles beside a unit flag. Pixels are worked out only later, when physical is called with a
 * scale factor. A reader returns the first error it meets as text, and no partial value. The
 * monitor lookups at the end work in physical pixels throughout.
 */
#include "services/core/window_shapes.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ranges>
#include <string_view>

#include "bridge/unknown_variant.h"
#include "bridge/window_spec_json.h"

namespace zora {
namespace {

using nlohmann::ordered_json;
using platform::ResizeDirection;

// Names match exactly, case included: "NorthEast" is found, while "northeast" ends in the unknown
// variant error, which is built from this same table.
constexpr std::array<NamedValue<ResizeDirection>, 8> kDirections = {{
    {"East", ResizeDirection::East},
    {"North", ResizeDirection::North},
    {"NorthEast", ResizeDirection::NorthEast},
    {"NorthWest", ResizeDirection::NorthWest},
    {"South", ResizeDirection::South},
    {"SouthEast", ResizeDirection::SouthEast},
    {"SouthWest", ResizeDirection::SouthWest},
    {"West", ResizeDirection::West},
}};

constexpr std::array<std::string_view, 2> kUnits = {"Physical", "Logical"};

// The unit that a value's one member names, and that member's value.
struct Tagged {
  bool logical;
  // Points into the JSON given to unitOf, so it must not be used after that value is changed or
  // destroyed.
  const PageJson* inner;
};

// Exactly one member is required, so an empty object and one with both units are refused before a
// tag is looked at. For {"Logical": 5} the result has logical = true and inner pointing at the 5.
std::expected<Tagged, std::string> unitOf(const PageJson& value) {
  if (!value.is_object() || value.size() != 1) {
    return std::unexpected(
        invalidType(value, "an object with one member, `Physical` or `Logical`"));
  }
  const auto tagged = value.begin();
  auto unit = std::ranges::find(kUnits, tagged.key());
  if (unit == kUnits.end()) return std::unexpected(unknownVariant(tagged.key(), kUnits));
  return Tagged{*unit == "Logical", &tagged.value()};
}

// A number in its unit: an integer of `Pixels` when physical, any number when logical.
template <class Pixels>
std::expected<double, std::string> amountIn(const PageJson& number, bool logical) {
  if (logical) return readJson<double>(number);
  // Reading as the integer type first applies that type's own checks. Widening afterwards loses
  // nothing, since a double holds every 32-bit integer exactly.
  auto pixels = readJson<Pixels>(number);
  if (!pixels) return std::unexpected(pixels.error());
  return static_cast<double>(*pixels);
}

// Both members of a position or size in the unit its one tag names. Answers whether the unit is
// logical.
template <class Pixels>
std::expected<bool, std::string> readTagged(const PageJson& value,
                                            std::array<std::string_view, 2> names,
                                            std::array<double*, 2> out) {
  auto tagged = unitOf(value);
  if (!tagged) return std::unexpected(tagged.error());
  const PageJson& inner = *tagged->inner;
  if (!inner.is_object()) return std::unexpected(invalidType(inner, "an object"));
  // Members are read in the order of names, so if both are missing the error names the first. When
  // the second one fails, the first target has already been written; the callers then drop their
  // half-filled local. Further members of the object are ignored.
  for (std::size_t i = 0; i < names.size(); ++i) {
    auto member = inner.find(names[i]);
    if (member == inner.end()) {
      return std::unexpected(fmt::format("missing field `{}`", names[i]));
    }
    auto amount = amountIn<Pixels>(*member, tagged->logical);
    if (!amount) return std::unexpected(amount.error());
    *out[i] = *amount;
  }
  return tagged->logical;
}

// Physical values pass through unchanged. Logical ones are scaled and rounded to the nearest whole
// pixel, halves away from zero: 101 at a factor of 1.5 is 151.5 and becomes 152.
double inPixels(bool logical, double value, double scaleFactor) {
  return logical ? std::round(value * scaleFactor) : value;
}

}  // namespace

// Negative coordinates are kept, because a monitor left of or above the origin has them: a logical
// x of -10 at 1.5 becomes -15.
platform::PhysicalPosition PositionArgument::physical(double scaleFactor) const {
  return {static_cast<std::int32_t>(inPixels(logical, x, scaleFactor)),
          static_cast<std::int32_t>(inPixels(logical, y, scaleFactor))};
}

// The clamp at zero has to come before the cast, since converting a negative double to an unsigned
// integer is undefined. A logical width of -5 gives 0.
platform::PhysicalSize SizeArgument::physical(double scaleFactor) const {
  return {static_cast<std::uint32_t>(std::max(0.0, inPixels(logical, width, scaleFactor))),
          static_cast<std::uint32_t>(std::max(0.0, inPixels(logical, height, scaleFactor)))};
}

// Needs the same clamp as a size, as a logical length is read as a plain double; 20 at 1.25 gives
// 25.
std::uint32_t PixelUnit::physical(double scaleFactor) const {
  return static_cast<std::uint32_t>(std::max(0.0, inPixels(logical, value, scaleFactor)));
}

std::expected<PixelUnit, std::string> JsonReader<PixelUnit>::read(const PageJson& value) {
  auto tagged = unitOf(value);
  if (!tagged) return std::unexpected(tagged.error());
  auto amount = amountIn<std::uint32_t>(*tagged->inner, tagged->logical);
  if (!amount) return std::unexpected(amount.error());
  return PixelUnit{tagged->logical, *amount};
}

std::expected<PositionArgument, std::string> JsonReader<PositionArgument>::read(
    const PageJson& value) {
  PositionArgument position;
  // Signed pixels, so that a physical position can be negative. One tag covers both coordinates,
  // so they cannot differ in unit.
  auto logical = readTagged<std::int32_t>(value, {"x", "y"}, {&position.x, &position.y});
  if (!logical) return std::unexpected(logical.error());
  position.logical = *logical;
  return position;
}

std::expected<SizeArgument, std::string> JsonReader<SizeArgument>::read(const PageJson& value) {
  SizeArgument size;
  // The unsigned type governs physical sizes only; logical ones are read as doubles and meet their
  // lower bound in physical.
  auto logical = readTagged<std::uint32_t>(value, {"width", "height"}, {&size.width, &size.height});
  if (!logical) return std::unexpected(logical.error());
  size.logical = *logical;
  return size;
}

ordered_json toJson(platform::PhysicalPosition position) {
  return {{"x", position.x}, {"y", position.y}};
}

ordered_json toJson(platform::PhysicalSize size) {
  return {{"width", size.width}, {"height", size.height}};
}

ordered_json toJson(platform::CursorPosition position) {
  return {{"x", position.x}, {"y", position.y}};
}

// A monitor without a name still gets the name key, set to null, so the object has the same four
// keys each time.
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

std::expected<ordered_json, std::string> fromPlatform(
    const std::expected<void, std::string>& done) {
  if (!done) return std::unexpected(done.error());
  // The nullptr becomes a JSON null inside the expected, so success still carries a value to
  // answer with.
  return nullptr;
}

// The page value is rebuilt as a plain nlohmann::json for the parser. That makes a copy, and its
// objects are sorted by key instead of keeping the page's order.
std::expected<platform::WindowSpec, std::string> JsonReader<platform::WindowSpec>::read(
    const PageJson& value) {
  return windowSpecFromJson(nlohmann::json(value));
}

std::expected<platform::WebViewSpec, std::string> JsonReader<platform::WebViewSpec>::read(
    const PageJson& value) {
  return webViewSpecFromJson(nlohmann::json(value));
}

std::expected<platform::Color, std::string> JsonReader<platform::Color>::read(
    const PageJson& value) {
  return colorFromJson(nlohmann::json(value));
}

std::expected<ResizeDirection, std::string> JsonReader<ResizeDirection>::read(
    const PageJson& value) {
  return readNamed(value, kDirections);
}

namespace services::core {

std::optional<platform::Monitor> monitorAt(const std::vector<platform::Monitor>& monitors, double x,
                                           double y) {
  // Left and top edges count as inside, right and bottom as outside. With two monitors 1920 wide
  // side by side from 0, x = 1920 belongs only to the second. The sums are made in double because
  // adding an unsigned size to a negative position would wrap around.
  auto holds = [x, y](const platform::Monitor& m) {
    return x >= m.position.x && y >= m.position.y &&
           x < static_cast<double>(m.position.x) + m.size.width &&
           y < static_cast<double>(m.position.y) + m.size.height;
  };
  // If areas overlap, as with mirrored screens, the first monitor in the list wins.
  auto found = std::ranges::find_if(monitors, holds);
  if (found == monitors.end()) return std::nullopt;
  return *found;
}

std::optional<platform::Monitor> monitorOf(const platform::Window& window,
                                           const platform::Screen& screen) {
  const platform::PhysicalPosition corner = window.outerPosition();
  const platform::PhysicalSize size = window.physicalOuterSize();
  // Dividing by 2.0 keeps the half pixel of odd sizes and moves the sum into double: a frame at x
  // = -100 that is 301 wide has its centre at 50.5. A centre outside every monitor leads to the
  // primary one.
  auto found =
      monitorAt(screen.monitors(), corner.x + size.width / 2.0, corner.y + size.height / 2.0);
  return found ? found : screen.primaryMonitor();
}

}  // namespace services::core
}  // namespace zora
