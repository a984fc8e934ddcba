#pragma once
// What choosing a menu item does, the same on every backend: a predefined item performs its
// standard action, a check item flips its state, and an item that reports clicks reports its id.
// Nothing happens for a disabled item or one that cannot be chosen (a separator, a submenu).

#include <functional>
#include <string>

#include "platform/menu_model.h"

namespace zora::platform {

struct MenuChoice {
  // The backend's part: the system's action for a standard item.
  std::function<void(StandardItem item, const MenuNode& node)> standard;
  // Where reported ids go; may be empty.
  std::function<void(const std::string& id)> clicked;
};

void chooseItem(MenuNode& item, const MenuChoice& choice);

}  // namespace zora::platform
