#pragma once
// Request headers with case-insensitive names, as HTTP has them.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zora {

// A request carries a handful of headers, so a flat list searched in order beats a tree.
class HttpHeaderMap {
 public:
  using Entry = std::pair<std::string, std::string>;

  HttpHeaderMap() = default;
  // The headers as received: a name that repeats keeps its first place and its last value.
  explicit HttpHeaderMap(std::vector<Entry> entries);

  // Replaces the value of a header already present under any spelling of the name.
  void set(std::string name, std::string value);
  std::optional<std::string_view> get(std::string_view name) const;
  const std::vector<Entry>& all() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

// Visible ASCII, the spaces and tabs between, as a header value may hold.
bool isVisibleAscii(std::string_view value);

}  // namespace zora
