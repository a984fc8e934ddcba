#include "bridge/http_headers.h"

#include <algorithm>
#include <cctype>

namespace zora {

bool CaseInsensitiveLess::operator()(std::string_view a, std::string_view b) const {
  return std::ranges::lexicographical_compare(
      a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) < std::tolower(y); });
}

bool isVisibleAscii(std::string_view value) {
  return std::ranges::all_of(value,
                             [](unsigned char c) { return c == '\t' || (c >= 0x20 && c < 0x7f); });
}

}  // namespace zora
