#pragma once
// Keyboard shortcuts in the menu system's syntax: modifier names and one key joined by "+"
// ("CmdOrCtrl+Shift+S", "Alt+F4", "Command+Q"). Command and its spellings are the platform's
// primary modifier, which is Control off macOS.

#include <expected>
#include <string>
#include <string_view>

namespace zora::platform {

struct Accelerator {
  bool control = false;
  bool shift = false;
  bool alt = false;
  bool super = false;
  // The key by its X keysym name: "s", "F4", "Delete", "Page_Up", "plus", ...
  std::string key;
  bool operator==(const Accelerator&) const = default;
};

// Modifier names and key names are matched without regard to case; a malformed text fails with a
// message that names what is wrong.
std::expected<Accelerator, std::string> parseAccelerator(std::string_view text);

}  // namespace zora::platform
