#pragma once
// The programs a grant lets the page run: one entry of the shell service's scope, read from its
// JSON form, and the list that applies to one call.

#include <expected>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "bridge/invocation.h"
#include "services/shell/unicode_regex.h"

namespace zora::services::shell {

// An argument position that the page fills: its text must match the expression.
struct ArgumentValidator {
  UnicodeRegex regex;
};

// One position of an entry's argument list: a fixed argument, or one the page gives.
using ArgumentRule = std::variant<std::string, ArgumentValidator>;

// true: any arguments; false: none; a list: one rule per position.
using ArgumentPolicy = std::variant<bool, std::vector<ArgumentRule>>;

struct AllowedProgram {
  std::string name;
  std::string command;  // the program's path; empty for an external program
  ArgumentPolicy arguments = false;
  bool sidecar = false;
};

// Turns a path that starts with a base-folder variable ("$HOME/bin/tool") into a real path;
// nullopt when the variable names no folder here.
using BaseFolderResolver = std::function<std::optional<std::string>(std::string_view variable)>;

// Reads one scope entry. Fails with "The shell scope `command` value is required." for an entry
// with neither a command nor the sidecar flag, and with "invalid regex {expression}: {reason}"
// for a validator that does not compile.
std::expected<AllowedProgram, std::string> readAllowedProgram(const nlohmann::json& entry,
                                                              const BaseFolderResolver& folders);

// "$NAME" followed by the end or a "/" at the start of `path` resolved through `folders`; the path
// as written when there is no such variable or it names no folder.
std::string resolveLeadingVariable(const std::string& path, const BaseFolderResolver& folders);

// The allowed programs of a call: those of the grant entries that admitted it, then the
// service-wide ones. Fails with the scope reader's error.
std::expected<std::vector<AllowedProgram>, std::string> allowedProgramsOf(
    const Invocation& call, const BaseFolderResolver& folders);

}  // namespace zora::services::shell
