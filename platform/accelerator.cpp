/*
 * Parses a shortcut text such as "Alt+F4" into modifier flags and one X keysym name.
 * parseAccelerator cuts the text at its plus signs, hands every part but the last to addModifier
 * and turns the last into a keysym, through keysymOf unless it is "+". Names are upper-cased
 * before they are compared, so the key tables must hold upper-case names. Parts are not trimmed,
 * so "Ctrl + S" fails on the modifier "Ctrl ".
 */
#include "platform/accelerator.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <span>
#include <vector>

namespace zora::platform {
namespace {

std::string upper(std::string_view text) {
  std::string out(text);
  // The lambda takes unsigned char because std::toupper is undefined for negative values, which a
  // plain char may hold for non-ASCII bytes.
  std::ranges::transform(out, out.begin(),
                         [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return out;
}

struct NamedKey {
  std::string_view name;  // upper case, as matched
  // Returned exactly as written here, so its case matters: "Page_Up", not "PAGE_UP".
  std::string_view keysym;
};

// Keys that have a name of more than one character; letters, digits and F1 to F24 are read
// without a table.
constexpr std::array kNamedKeys = {
    NamedKey{"SPACE", "space"},
    NamedKey{"TAB", "Tab"},
    NamedKey{"ENTER", "Return"},
    NamedKey{"RETURN", "Return"},
    NamedKey{"ESCAPE", "Escape"},
    NamedKey{"ESC", "Escape"},
    NamedKey{"BACKSPACE", "BackSpace"},
    NamedKey{"DELETE", "Delete"},
    NamedKey{"INSERT", "Insert"},
    NamedKey{"HOME", "Home"},
    NamedKey{"END", "End"},
    NamedKey{"PAGEUP", "Page_Up"},
    NamedKey{"PAGEDOWN", "Page_Down"},
    NamedKey{"UP", "Up"},
    NamedKey{"ARROWUP", "Up"},
    NamedKey{"DOWN", "Down"},
    NamedKey{"ARROWDOWN", "Down"},
    NamedKey{"LEFT", "Left"},
    NamedKey{"ARROWLEFT", "Left"},
    NamedKey{"RIGHT", "Right"},
    NamedKey{"ARROWRIGHT", "Right"},
    NamedKey{"PLUS", "plus"},
    NamedKey{"MINUS", "minus"},
    NamedKey{"COMMA", "comma"},
    NamedKey{"PERIOD", "period"},
    NamedKey{"SLASH", "slash"},
    NamedKey{"BACKSLASH", "backslash"},
    NamedKey{"SEMICOLON", "semicolon"},
    NamedKey{"QUOTE", "apostrophe"},
    NamedKey{"BACKQUOTE", "grave"},
    NamedKey{"EQUAL", "equal"},
    NamedKey{"BRACKETLEFT", "bracketleft"},
    NamedKey{"BRACKETRIGHT", "bracketright"},
};

// Keys given by the character itself. "+" has no entry because parseAccelerator handles it before
// any lookup.
constexpr std::array<NamedKey, 11> kPunctuation = {{
    {"-", "minus"},
    {"=", "equal"},
    {",", "comma"},
    {".", "period"},
    {"/", "slash"},
    {"\\", "backslash"},
    {";", "semicolon"},
    {"'", "apostrophe"},
    {"`", "grave"},
    {"[", "bracketleft"},
    {"]", "bracketright"},
}};

// Tries a single letter or digit first, then a function key, then the two tables; an empty string
// means the name is unknown. "S" gives "s", "f4" gives "F4" and "esc" gives "Escape".
std::string keysymOf(std::string_view name) {
  const std::string key = upper(name);
  if (key.size() == 1 && std::isalnum(static_cast<unsigned char>(key[0]))) {
    return std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(key[0]))));
  }
  // Needs at least one digit after the F; a lone "F" was already returned as the letter "f".
  if (key.size() >= 2 && key[0] == 'F' &&
      std::all_of(key.begin() + 1, key.end(), [](char c) { return std::isdigit(c); })) {
    const int number = std::stoi(key.substr(1));
    // "F25" and "F04" fail this test, match no table entry either and end as unknown keys.
    if (number >= 1 && number <= 24 && key[1] != '0') return "F" + std::to_string(number);
  }
  for (const auto& table :
       {std::span<const NamedKey>(kNamedKeys), std::span<const NamedKey>(kPunctuation)}) {
    for (const NamedKey& named : table) {
      if (named.name == key) return std::string(named.keysym);
    }
  }
  return {};
}

// Sets the modifier the name stands for; false when it names none.
bool addModifier(Accelerator& accelerator, std::string_view name) {
  const std::string modifier = upper(name);
  if (modifier == "SHIFT") {
    accelerator.shift = true;
  } else if (modifier == "ALT" || modifier == "OPTION") {
    accelerator.alt = true;
  } else if (modifier == "SUPER" || modifier == "META") {
    accelerator.super = true;
  } else if (modifier == "CONTROL" || modifier == "CTRL" || modifier == "COMMAND" ||
             modifier == "CMD" || modifier == "COMMANDORCONTROL" || modifier == "COMMANDORCTRL" ||
             modifier == "CMDORCTRL" || modifier == "CMDORCONTROL") {
    // Control and the Command spellings share one flag, so "Cmd+Ctrl+S" equals "Ctrl+S".
    accelerator.control = true;
  } else {
    return false;
  }
  return true;
}

}  // namespace

std::expected<Accelerator, std::string> parseAccelerator(std::string_view text) {
  auto refuse = [&](const std::string& why) {
    return std::unexpected("invalid accelerator `" + std::string(text) + "`: " + why);
  };
  std::vector<std::string_view> parts;
  std::string_view rest = text;
  // The search starts at index 1 of what remains, so "Ctrl++" splits into "Ctrl" and "+", while
  // "Ctrl+" splits into "Ctrl" and an empty part.
  while (true) {
    const auto plus = rest.find('+', 1);  // a leading "+" is the key itself
    parts.push_back(rest.substr(0, plus));
    if (plus == std::string_view::npos) break;
    rest.remove_prefix(plus + 1);
  }
  Accelerator accelerator;
  // The loop above adds a part before it can stop, so even an empty text leaves one and
  // parts.back() is valid.
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    if (!addModifier(accelerator, parts[i])) {
      return refuse("unknown modifier `" + std::string(parts[i]) + "`");
    }
  }
  const std::string_view key = parts.back();
  if (key.empty()) return refuse("no key");
  if (key == "+") {
    accelerator.key = "plus";
    return accelerator;
  }
  accelerator.key = keysymOf(key);
  if (accelerator.key.empty()) return refuse("unknown key `" + std::string(key) + "`");
  return accelerator;
}

}  // namespace zora::platform
