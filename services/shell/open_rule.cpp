/*
 * Turns the "open" setting into an optional compiled regex, which admit then tests paths against.
 * A setting of the wrong type or an expression that does not compile gives an error and no rule,
 * so a bad setting shows up before a path is checked.
 */
#include "services/shell/open_rule.h"

#include <fmt/format.h>

namespace zora::services::shell {
namespace {

std::expected<OpenRule, std::string> invalidSetting(const nlohmann::json& value) {
  return std::unexpected(fmt::format(
      "invalid open setting {}: expected true, false or a regular expression", value.dump()));
}

}  // namespace

std::expected<OpenRule, std::string> OpenRule::fromSettings(const nlohmann::json& settings) {
  if (settings.is_null()) return OpenRule(std::nullopt);
  if (!settings.is_object()) return invalidSetting(settings);
  auto found = settings.find("open");
  if (found == settings.end() || found->is_null()) return OpenRule(std::nullopt);

  std::string expression;
  if (found->is_boolean()) {
    if (!found->get<bool>()) return OpenRule(std::nullopt);
    // This expression needs two characters after the prefix, one for \w+ and one for .+, so
    // "tel:12" matches and "tel:1" does not.
    expression = kAddressOpenExpression;
  } else if (found->is_string()) {
    expression = "^" + found->get<std::string>() + "$";
  } else {
    return invalidSetting(*found);
  }
  auto regex = UnicodeRegex::compile(expression);
  // The message shows the expression with its added anchors: the setting "(" is reported as "^($".
  if (!regex)
    return std::unexpected(fmt::format("invalid regex {}: {}", expression, regex.error()));
  return OpenRule(std::move(*regex));
}

std::expected<void, std::string> OpenRule::admit(std::string_view path) const {
  if (!regex_ || regex_->isMatch(path)) return {};
  return std::unexpected(
      fmt::format("Scoped command argument at position 0 was found, but failed regex validation {}",
                  regex_->expression()));
}

}  // namespace zora::services::shell
