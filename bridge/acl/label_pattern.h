#pragma once
// A glob pattern of window or web-view labels, compiled once at resolution. Grants for every
// window ("*", which also spans "/") are the common case, so that one is recognised up front and
// costs no matching.

#include <string>
#include <string_view>

namespace zora::acl {

class LabelPattern {
 public:
  explicit LabelPattern(std::string text);

  const std::string& text() const { return text_; }
  bool matches(std::string_view label) const;

  friend bool operator==(const LabelPattern& pattern, std::string_view text) {
    return pattern.text_ == text;
  }

 private:
  std::string text_;
  bool matchesEverything_;
};

}  // namespace zora::acl
