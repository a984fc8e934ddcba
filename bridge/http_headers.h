#pragma once
// Request headers with case-insensitive names, as HTTP has them.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zora {

struct CaseInsensitiveLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};

class HttpHeaderMap {
 public:
  void set(std::string name, std::string value) { values_[std::move(name)] = std::move(value); }
  std::optional<std::string_view> get(std::string_view name) const {
    auto found = values_.find(name);
    if (found == values_.end()) return std::nullopt;
    return found->second;
  }
  const std::map<std::string, std::string, CaseInsensitiveLess>& all() const { return values_; }

 private:
  std::map<std::string, std::string, CaseInsensitiveLess> values_;
};

// Visible ASCII, the spaces and tabs between, as a header value may hold.
bool isVisibleAscii(std::string_view value);

}  // namespace zora
