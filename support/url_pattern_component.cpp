/*
 * Compiles one component's pattern text into a regular expression and matches component values
 * against it. The parsed parts feed three results: the regular expression with its group names,
 * the normalised text and the flag for regexp groups. exec() later pairs captures with the stored
 * names by position.
 */
#include "support/url_pattern_component.h"

#include <algorithm>
#include <array>

namespace zora::url {

std::expected<PatternComponent, std::string> PatternComponent::compile(
    std::string_view input, const EncodingCallback& encode, const PatternOptions& options) {
  auto parts = parsePatternString(input, options, encode);
  if (!parts) return std::unexpected(parts.error());
  RegexAndNames generated = generateRegex(*parts, options);
  auto regex = PatternRegex::compile(generated.regex, options.ignoreCase);
  if (!regex) return std::unexpected(regex.error());
  const bool hasRegexpGroups = std::any_of(
      parts->begin(), parts->end(), [](const Part& part) { return part.type == PartType::Regexp; });
  return PatternComponent(generatePatternString(*parts, options), std::move(*regex),
                          std::move(generated.names), hasRegexpGroups);
}

std::expected<std::optional<UrlPatternComponentResult>, std::string> PatternComponent::exec(
    std::string_view input) const {
  auto captures = regex_.match(input);
  if (!captures) return std::unexpected(captures.error());
  if (!*captures) return std::nullopt;
  UrlPatternComponentResult result{std::string(input), {}};
  const auto& values = **captures;
  for (std::size_t i = 0; i < groupNames_.size(); ++i) {
    // With names "a" and "b" but a single capture, "b" is recorded as nullopt rather than read
    // past the end.
    result.groups[groupNames_[i]] = i < values.size() ? values[i] : std::nullopt;
  }
  return result;
}

bool PatternComponent::matchesSpecialScheme() const {
  constexpr std::array<std::string_view, 6> kSpecialSchemes{"ftp",   "file", "http",
                                                            "https", "ws",   "wss"};
  // The pattern "http{s}?" counts because "http" matches, while "data" does not. A failed match
  // attempt counts as no match.
  return std::any_of(kSpecialSchemes.begin(), kSpecialSchemes.end(), [this](std::string_view s) {
    auto match = regex_.match(s);
    return match && match->has_value();
  });
}

}  // namespace zora::url
