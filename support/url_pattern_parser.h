#pragma once
// Parses one component pattern (e.g. "/books/:id(\\d+)?") into parts, and turns parts into the
// regular expression that matches the component and back into normalised pattern text.

#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zora::url {

enum class PartType { FixedText, Regexp, SegmentWildcard, FullWildcard };
enum class PartModifier { None, Optional, ZeroOrMore, OneOrMore };

struct Part {
  PartType type = PartType::FixedText;
  std::string value;  // fixed text, or the regexp of a Regexp part
  PartModifier modifier = PartModifier::None;
  std::string name;
  std::string prefix;
  std::string suffix;
};

struct PatternOptions {
  std::string delimiter;  // what a segment wildcard stops at ("/" for paths, "." for hosts)
  std::string prefix;     // the character a ":name" may borrow as its prefix ("/" for paths)
  bool ignoreCase = false;
};

// Canonicalises the literal text of a component; an error rejects the pattern.
using EncodingCallback = std::function<std::expected<std::string, std::string>(std::string_view)>;

std::expected<std::vector<Part>, std::string> parsePatternString(std::string_view input,
                                                                 const PatternOptions& options,
                                                                 const EncodingCallback& encode);

struct RegexAndNames {
  std::string regex;
  std::vector<std::string> names;
};

RegexAndNames generateRegex(const std::vector<Part>& parts, const PatternOptions& options);
std::string generatePatternString(const std::vector<Part>& parts, const PatternOptions& options);

// Backslash-escapes pattern syntax characters so that `input` matches itself literally.
std::string escapePatternString(std::string_view input);

inline constexpr std::string_view kFullWildcardRegex = ".*";

}  // namespace zora::url
