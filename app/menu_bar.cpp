#include "app/menu_bar.h"

#include <array>

namespace zora::app {
namespace {

using platform::MenuItem;
using platform::StandardItem;

struct ItemDefault {
  StandardItem kind;
  const char* text;  // the stored default; "{app}" stands for the application's name
  const char* shortcut;
};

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
    ItemDefault{StandardItem::Separator, "", nullptr},
};

MenuItem item(StandardItem kind, const std::string& appName) {
  for (const ItemDefault& d : kDefaults) {
    if (d.kind != kind) continue;
    std::string text = d.text;
    if (auto at = text.find("{app}"); at != std::string::npos) text.replace(at, 5, appName);
    MenuItem made{kind, withoutMnemonic(text), std::nullopt, std::nullopt};
    if (d.shortcut) made.shortcut = d.shortcut;
    return made;
  }
  return {};
}

}  // namespace

std::string withoutMnemonic(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != '&') out += c;
  }
  return out;
}

platform::MenuBar buildMenuBar(const std::string& productName, const std::string& appName,
                               const platform::AboutInfo& about) {
  using enum StandardItem;
  auto items = [&](std::initializer_list<StandardItem> kinds) {
    std::vector<MenuItem> out;
    for (StandardItem kind : kinds) out.push_back(item(kind, appName));
    return out;
  };
  platform::Submenu application{productName, items({About, Separator, Services, Separator, Hide,
                                                    HideOthers, ShowAll, Separator, Quit})};
  application.items.front().about = about;
  return {{application,
           {"编辑", items({Undo, Redo, Separator, Cut, Copy, Paste, Separator, SelectAll})},
           {"窗口", items({Minimize, Zoom, Separator, Hide, HideOthers, ShowAll})}}};
}

}  // namespace zora::app
