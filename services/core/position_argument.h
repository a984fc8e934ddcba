#pragma once
// The position argument: an object with one member, `Physical` or `Logical`, whose value has `x`
// and `y`.

#include <expected>
#include <string>

#include "bridge/json_read.h"

namespace zora {

struct PositionArgument {
  bool physical = false;
  double x = 0;
  double y = 0;

  // In logical pixels at the scale factor.
  PositionArgument logical(double scaleFactor) const {
    return physical ? PositionArgument{false, x / scaleFactor, y / scaleFactor} : *this;
  }
};

template <>
struct JsonReader<PositionArgument> {
  static std::expected<PositionArgument, std::string> read(const PageJson& value);
};

}  // namespace zora
