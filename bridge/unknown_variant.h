#pragma once
// The argument error for a name that is none of an enumeration's:
// "unknown variant `Up`, expected one of `East`, `North`, ...".

#include <fmt/format.h>

#include <ranges>
#include <string>
#include <string_view>

namespace zora {

template <std::ranges::input_range Names>
std::string unknownVariant(std::string_view name, Names&& names) {
  std::string expected;
  for (std::string_view each : names) {
    expected += fmt::format("{}`{}`", expected.empty() ? "" : ", ", each);
  }
  return fmt::format("unknown variant `{}`, expected one of {}", name, expected);
}

}  // namespace zora
