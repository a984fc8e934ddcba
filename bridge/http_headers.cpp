#include "bridge/http_headers.h"

#include <algorithm>

namespace zora {
namespace {

constexpr char asciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool headerNameEquals(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

void HttpHeaderMap::set(std::string name, std::string value) {
  auto found = std::ranges::find_if(
      entries_, [&](const Entry& entry) { return headerNameEquals(entry.first, name); });
  if (found != entries_.end()) {
    found->second = std::move(value);
  } else {
    entries_.emplace_back(std::move(name), std::move(value));
  }
}

std::optional<std::string_view> HttpHeaderMap::get(std::string_view name) const {
  auto found = std::ranges::find_if(
      entries_, [&](const Entry& entry) { return headerNameEquals(entry.first, name); });
  if (found == entries_.end()) return std::nullopt;
  return found->second;
}

bool isVisibleAscii(std::string_view value) {
  return std::ranges::all_of(value,
                             [](unsigned char c) { return c == '\t' || (c >= 0x20 && c < 0x7f); });
}

}  // namespace zora
