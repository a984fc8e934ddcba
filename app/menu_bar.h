#pragma once
// The application's menu bar: the product's submenu, "编辑" and "窗口" with their standard items,
// texts and shortcuts.

#include <string>

#include "platform/menu.h"
#include "platform/standard_items.h"

namespace zora::app {

using platform::withoutMnemonic;

// The first submenu is titled with the product name; item texts use `appName`, the name the
// system reports for the running application, which may be empty.
platform::MenuBar buildMenuBar(const std::string& productName, const std::string& appName,
                               const platform::AboutInfo& about);

}  // namespace zora::app
