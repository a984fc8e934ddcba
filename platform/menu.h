#pragma once
// The application's menu bar as plain data: submenus of standard items whose actions the system
// performs. The backend shows it and runs the actions.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zora::platform {

enum class StandardItem {
  About,
  Services,
  Hide,
  HideOthers,
  ShowAll,
  Quit,
  Undo,
  Redo,
  Cut,
  Copy,
  Paste,
  SelectAll,
  Minimize,
  Zoom,
  Separator,
};

// What the About panel shows; every field is optional.
struct AboutInfo {
  std::optional<std::string> name, version, shortVersion, authors, comments, copyright, license,
      website, websiteLabel, credits;
  std::optional<std::vector<unsigned char>> iconRgba;  // 32 x 32 RGBA
  int iconSide = 32;
};

struct MenuItem {
  StandardItem kind = StandardItem::Separator;
  std::string text;  // as shown, mnemonic markers removed
  // "Command+Shift+Z" style; Command is the platform's primary modifier (Control off macOS).
  std::optional<std::string> shortcut;
  std::optional<AboutInfo> about;
};

struct Submenu {
  std::string title;
  std::vector<MenuItem> items;
};

struct MenuBar {
  std::vector<Submenu> submenus;
};

// What the application does when the system ends it through the menu.
struct MenuActions {
  std::function<void()> quit;
};

}  // namespace zora::platform
