#pragma once
// The AppleScript that runs a shell command with administrator privileges on macOS: the system
// shows its own authentication dialog before the command runs.

#include <string>
#include <string_view>

namespace zora::services::updater {

// `text` as an AppleScript string literal: in double quotes, with backslashes and double quotes
// escaped by a backslash.
std::string appleScriptStringLiteral(std::string_view text);

// do shell script "<command>" with administrator privileges
std::string administratorShellScript(std::string_view shellCommand);

}  // namespace zora::services::updater
