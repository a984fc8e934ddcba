#pragma once
// One compiled component of a URL pattern: its normalised pattern text, its regular
// expression and the names of its groups.

#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/url_pattern_parser.h"
#include "support/url_pattern_regex.h"

namespace zora::url {

struct UrlPatternComponentResult {
  std::string input;
  // Group name (a custom name, or "0", "1", ... for unnamed groups) to the matched text; nullopt
  // for an optional group that matched nothing.
  std::map<std::string, std::optional<std::string>> groups;
};

class PatternComponent {
 public:
  static std::expected<PatternComponent, std::string> compile(std::string_view input,
                                                              const EncodingCallback& encode,
                                                              const PatternOptions& options);

  const std::string& patternString() const { return patternString_; }
  bool hasRegexpGroups() const { return hasRegexpGroups_; }

  std::expected<std::optional<UrlPatternComponentResult>, std::string> exec(
      std::string_view input) const;

  // Whether the component (a protocol) matches one of the special schemes.
  bool matchesSpecialScheme() const;

 private:
  PatternComponent(std::string patternString, PatternRegex regex, std::vector<std::string> names,
                   bool hasRegexpGroups)
      : patternString_(std::move(patternString)),
        regex_(std::move(regex)),
        groupNames_(std::move(names)),
        hasRegexpGroups_(hasRegexpGroups) {}

  std::string patternString_;
  PatternRegex regex_;
  std::vector<std::string> groupNames_;
  bool hasRegexpGroups_;
};

}  // namespace zora::url
