/*
 * Splits a command name into views of the caller's text, which must outlive them:
 * "plugin:app|version|x" gives service "app" and command "version".
 */
#include "bridge/command.h"

namespace zora {

CommandName parseCommandName(std::string_view name) {
  constexpr std::string_view kPrefix = "plugin:";
  if (!name.starts_with(kPrefix)) return {false, {}, name};
  std::string_view rest = name.substr(kPrefix.size());
  auto bar = rest.find('|');
  if (bar == std::string_view::npos) return {true, rest, {}};
  std::string_view command = rest.substr(bar + 1);
  return {true, rest.substr(0, bar), command.substr(0, command.find('|'))};
}

}  // namespace zora
