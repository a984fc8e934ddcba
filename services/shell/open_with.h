#pragma once
// The applications the page may name to open a path with, by the names it may use for them.

#include <expected>
#include <string>
#include <string_view>

namespace zora::services::shell {

struct OpenWithProgram {
  std::string_view name;            // the accepted name, in lower case
  std::string_view macApplication;  // the application name handed to "/usr/bin/open -a"
  // On Linux: the program started with the path, and the word it needs before it, if any.
  std::string_view linuxProgram;
  std::string_view linuxSubcommand = {};
};

// The program for a name as the page sent it, compared in lower case; fails with
// "unknown program {name}".
std::expected<OpenWithProgram, std::string> findOpenWithProgram(std::string_view name);

}  // namespace zora::services::shell
