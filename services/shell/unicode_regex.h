#pragma once
// The regular expressions of the shell service's rules, on PCRE2 in UTF mode with Unicode
// classes: \w is any letter, digit, connector or combining mark (the same on every PCRE2
// release), "." any character but a line feed, and "$" only the very end of the text.

#include <expected>
#include <memory>
#include <string>
#include <string_view>

namespace zora::services::shell {

class UnicodeRegex {
 public:
  // Fails with the engine's message when the expression does not compile.
  static std::expected<UnicodeRegex, std::string> compile(std::string_view expression);

  // Whether the expression finds a match in `text`; its anchors decide where. Text that is not
  // UTF-8, or a match that runs past the engine's work limits, does not match.
  bool isMatch(std::string_view text) const;

  const std::string& expression() const { return expression_; }

 private:
  struct Compiled;
  UnicodeRegex(std::string expression, std::shared_ptr<const Compiled> compiled)
      : expression_(std::move(expression)), compiled_(std::move(compiled)) {}

  std::string expression_;
  std::shared_ptr<const Compiled> compiled_;
};

}  // namespace zora::services::shell
