/*
 * Builds menu descriptions from a constant table of default texts and shortcuts. standardItem()
 * turns one row into a MenuItem, standardItems() does so for a list of kinds in order, and
 * defaultMenuBar() assembles those lists into submenus. The results are plain data, which
 * MenuNode::fromMenuBar can turn into a live tree.
 */
#include "platform/standard_items.h"

#include <array>

namespace zora::platform {
namespace {

struct ItemDefault {
  StandardItem kind;
  const char* text;  // the stored default; "{app}" stands for the application's name
  // Null when the item has no default shortcut.
  const char* shortcut;
};

// Holds one row for each StandardItem; a kind added without a row would come out of standardItem()
// as a separator.
constexpr std::array kDefaults = {
    ItemDefault{StandardItem::About, "About {app}", nullptr},
    ItemDefault{StandardItem::Services, "Services", nullptr},
    ItemDefault{StandardItem::Hide, "Hide {app}", "Command+H"},
    ItemDefault{StandardItem::HideOthers, "Hide Others", "Option+Command+H"},
    ItemDefault{StandardItem::ShowAll, "Show All", nullptr},
    ItemDefault{StandardItem::Quit, "Quit {app}", "Command+Q"},
    ItemDefault{StandardItem::Undo, "Undo", "Command+Z"},
    ItemDefault{StandardItem::Redo, "Redo", "Shift+Command+Z"},
    ItemDefault{StandardItem::Cut, "Cu&t", "Command+X"},
    ItemDefault{StandardItem::Copy, "&Copy", "Command+C"},
    ItemDefault{StandardItem::Paste, "&Paste", "Command+V"},
    ItemDefault{StandardItem::SelectAll, "Select &All", "Command+A"},
    ItemDefault{StandardItem::Minimize, "&Minimize", "Command+M"},
    ItemDefault{StandardItem::Zoom, "Zoom", nullptr},
    ItemDefault{StandardItem::Fullscreen, "Toggle Full Screen", "Control+Command+F"},
    ItemDefault{StandardItem::CloseWindow, "Close Window", "Command+W"},
    ItemDefault{StandardItem::Separator, "", nullptr},
};

}  // namespace

std::string withoutMnemonic(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != '&') out += c;
  }
  return out;
}

MenuItem standardItem(StandardItem kind, const std::string& appName) {
  for (const ItemDefault& d : kDefaults) {
    if (d.kind != kind) continue;
    std::string text = d.text;
    // The 5 is the length of "{app}". For "Quit {app}" and the name "Notes", the marker is found
    // at 5 and the text becomes "Quit Notes". Texts without the marker stay as they are.
    if (auto at = text.find("{app}"); at != std::string::npos) text.replace(at, 5, appName);
    MenuItem made{kind, withoutMnemonic(text), std::nullopt, std::nullopt};
    if (d.shortcut) made.shortcut = d.shortcut;
    return made;
  }
  // A default MenuItem is a separator with no text, shortcut or About data.
  return {};
}

std::vector<MenuItem> standardItems(std::initializer_list<StandardItem> kinds,
                                    const std::string& appName) {
  std::vector<MenuItem> items;
  for (StandardItem kind : kinds) items.push_back(standardItem(kind, appName));
  return items;
}

MenuBar defaultMenuBar(const std::string& appName, const AboutInfo& about) {
  using enum StandardItem;
  auto items = [&](std::initializer_list<StandardItem> kinds) {
    return standardItems(kinds, appName);
  };
  Submenu application{appName, items({About, Separator, Services, Separator, Hide, HideOthers,
                                      ShowAll, Separator, Quit})};
  // Relies on About being first in the list above; with another order the panel's data would land
  // on a different item.
  application.items.front().about = about;
  // CloseWindow is listed under both File and Window, as two separate items with the same
  // shortcut.
  return {{application,
           {"File", items({CloseWindow})},
           {"Edit", items({Undo, Redo, Separator, Cut, Copy, Paste, Separator, SelectAll})},
           {"View", items({Fullscreen})},
           {"Window", items({Minimize, Zoom, Separator, CloseWindow})}}};
}

}  // namespace zora::platform
