#pragma once
// Which texts the page may hand to the system opener, from the shell service's "open" setting:
// true admits web, mail and phone addresses, a text is an expression the whole path must match,
// and false or no setting admits everything.

#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "services/shell/unicode_regex.h"

namespace zora::services::shell {

// The rule of the setting true.
inline constexpr std::string_view kAddressOpenExpression =
    R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)";

class OpenRule {
 public:
  // Fails with "invalid regex {expression}: {reason}" for a text that does not compile.
  static std::expected<OpenRule, std::string> fromSettings(const nlohmann::json& settings);

  // Refuses a path the rule does not match, with the scope error the page is shown.
  std::expected<void, std::string> admit(std::string_view path) const;

 private:
  explicit OpenRule(std::optional<UnicodeRegex> regex) : regex_(std::move(regex)) {}

  std::optional<UnicodeRegex> regex_;
};

}  // namespace zora::services::shell
