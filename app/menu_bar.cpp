/*
 * Puts together three submenus from standard items, whose texts are made for the given application
 * name, and attaches the about data to the first one.
 */
#include "app/menu_bar.h"

#include "platform/standard_items.h"

namespace zora::app {

platform::MenuBar buildMenuBar(const std::string& productName, const std::string& appName,
                               const platform::AboutInfo& about) {
  using enum platform::StandardItem;
  auto items = [&](std::initializer_list<platform::StandardItem> kinds) {
    return platform::standardItems(kinds, appName);
  };
  platform::Submenu application{productName, items({About, Separator, Services, Separator, Hide,
                                                    HideOthers, ShowAll, Separator, Quit})};
  // About must stay first in the list above, since the data goes to whatever item is at the front.
  application.items.front().about = about;
  return {{application,
           {"编辑", items({Undo, Redo, Separator, Cut, Copy, Paste, Separator, SelectAll})},
           {"窗口", items({Minimize, Zoom, Separator, Hide, HideOthers, ShowAll})}}};
}

}  // namespace zora::app
