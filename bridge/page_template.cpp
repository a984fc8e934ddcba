/*
 * Puts JSON literals into page scripts by plain text search, one token after another in list
 * order.
 */
#include "bridge/page_template.h"

#include "bridge/json_text.h"

namespace zora {

std::string fillTemplate(std::string_view script, const TemplateValues& values) {
  std::string out(script);
  for (const auto& [token, value] : values) {
    const std::string literal = jsonText(value);
    for (auto at = out.find(token); at != std::string::npos; at = out.find(token, at)) {
      out.replace(at, token.size(), literal);
      // Searching on after the literal keeps a value that contains its own token from being
      // expanded again.
      at += literal.size();
    }
  }
  return out;
}

std::string wrapInFunction(std::string_view script) {
  return "(function () { " + std::string(script) + " })();";
}

}  // namespace zora
