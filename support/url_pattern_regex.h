#pragma once
// The regular expressions URL patterns compile to, on PCRE2 in UTF mode with the options that
// bring it closest to JavaScript's syntax. Matching is bounded by PCRE2's match limits, so a
// pathological user-written group fails with an error instead of running away.

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zora::url {

class PatternRegex {
 public:
  // The capture groups of a match, group 1 first; nullopt for a group that did not take part.
  using Captures = std::vector<std::optional<std::string>>;

  static std::expected<PatternRegex, std::string> compile(std::string_view source, bool ignoreCase);

  // `subject` must be valid UTF-8. Returns nullopt when it does not match.
  std::expected<std::optional<Captures>, std::string> match(std::string_view subject) const;

 private:
  struct Compiled;
  explicit PatternRegex(std::shared_ptr<const Compiled> compiled)
      : compiled_(std::move(compiled)) {}

  std::shared_ptr<const Compiled> compiled_;
};

}  // namespace zora::url
