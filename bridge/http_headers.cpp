/*
 * Keeps headers in a list where no two names match under headerNamesEqual: the constructor folds
 * repeats and set replaces before it appends, so get can stop at the first match.
 */
#include "bridge/http_headers.h"

#include <algorithm>
#include <iterator>

#include "support/http_client.h"

namespace zora {

HttpHeaderMap::HttpHeaderMap(std::vector<Entry> entries) : entries_(std::move(entries)) {
  for (auto first = entries_.begin(); first != entries_.end(); ++first) {
    for (auto later = std::next(first); later != entries_.end();) {
      if (http::headerNamesEqual(first->first, later->first)) {
        first->second = std::move(later->second);
        // erase returns the element after the removed one, so the iterator advances by itself only
        // when nothing was erased.
        later = entries_.erase(later);
      } else {
        ++later;
      }
    }
  }
}

void HttpHeaderMap::set(std::string name, std::string value) {
  auto found = std::ranges::find_if(
      entries_, [&](const Entry& entry) { return http::headerNamesEqual(entry.first, name); });
  if (found != entries_.end()) {
    found->second = std::move(value);
  } else {
    entries_.emplace_back(std::move(name), std::move(value));
  }
}

std::optional<std::string_view> HttpHeaderMap::get(std::string_view name) const {
  auto found = std::ranges::find_if(
      entries_, [&](const Entry& entry) { return http::headerNamesEqual(entry.first, name); });
  if (found == entries_.end()) return std::nullopt;
  // The view points into the stored entry, so a later set can invalidate it.
  return found->second;
}

bool isVisibleAscii(std::string_view value) {
  // An empty value passes; bytes from 0x7f up fail.
  return std::ranges::all_of(value,
                             [](unsigned char c) { return c == '\t' || (c >= 0x20 && c < 0x7f); });
}

}  // namespace zora
