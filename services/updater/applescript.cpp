/*
 * Builds AppleScript source in two layers: the shell command becomes a quoted literal, which is
 * then placed inside a `do shell script` statement.
 */
#include "services/updater/applescript.h"

namespace zora::services::updater {

std::string appleScriptStringLiteral(std::string_view text) {
  std::string literal = "\"";
  for (const char c : text) {
    // A single pass over the input keeps the added backslashes from being escaped again: `a"b`
    // becomes `"a\"b"`.
    if (c == '\\' || c == '"') literal += '\\';
    literal += c;
  }
  literal += '"';
  return literal;
}

std::string administratorShellScript(std::string_view shellCommand) {
  return "do shell script " + appleScriptStringLiteral(shellCommand) +
         " with administrator privileges";
}

}  // namespace zora::services::updater
