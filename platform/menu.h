#pragma once
// Menus as the application describes them: the standard items whose actions the system performs,
// the About panel's data, and the menu bar of submenus the program installs at start. The live
// menus that are shown and changed later are MenuNode trees (platform/menu_model.h).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zora::platform {

// The items whose action belongs to the system; Zoom maximizes or restores the window.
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
  Fullscreen,
  CloseWindow,
  Separator,
};

// Pixels: RGBA, rows top to bottom.
struct RgbaImage {
  std::vector<std::uint8_t> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // Whether the bytes fill exactly width x height pixels, so that they can be drawn.
  bool isComplete() const { return rgba.size() == static_cast<std::uint64_t>(width) * height * 4; }
  bool operator==(const RgbaImage&) const = default;
};

// What the About panel shows; every field is optional.
struct AboutInfo {
  std::optional<std::string> name, version, shortVersion, authors, comments, copyright, license,
      website, websiteLabel, credits;
  std::optional<RgbaImage> icon;
  bool operator==(const AboutInfo&) const = default;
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
