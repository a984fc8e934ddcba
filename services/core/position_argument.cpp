/*
 * Reads a position from JSON by checking the outer object, then its one member's name, then `x`
 * and `y` in that order, stopping at the first error.
 */
#include "services/core/position_argument.h"

#include <array>
#include <string_view>

#include "bridge/unknown_variant.h"

namespace zora {

std::expected<PositionArgument, std::string> JsonReader<PositionArgument>::read(
    const PageJson& value) {
  constexpr std::array<std::string_view, 2> kKinds = {"Physical", "Logical"};
  // Exactly one member makes begin() below valid and rules out a position that is both kinds at
  // once.
  if (!value.is_object() || value.size() != 1) {
    return std::unexpected(
        invalidType(value, "a position with one member, `Physical` or `Logical`"));
  }
  const auto member = value.items().begin();
  const std::string& kind = member.key();
  const PageJson& point = member.value();
  if (kind != kKinds[0] && kind != kKinds[1]) return std::unexpected(unknownVariant(kind, kKinds));
  if (!point.is_object()) return std::unexpected(invalidType(point, "an object with `x` and `y`"));
  PositionArgument position{kind == kKinds[0]};
  // The pointers lead into `position`, so the loop fills it in place; other members of the point
  // are ignored.
  for (auto [key, field] : {std::pair{"x", &position.x}, std::pair{"y", &position.y}}) {
    auto found = point.find(key);
    if (found == point.end()) return std::unexpected(std::string("missing field `") + key + "`");
    auto number = readJson<double>(*found);
    if (!number) return std::unexpected(number.error());
    *field = *number;
  }
  return position;
}

}  // namespace zora
