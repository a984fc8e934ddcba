#pragma once
// The standard items' stored default texts and shortcuts: the system's English texts, with "&"
// marking a mnemonic, and "Command" the platform's primary modifier.

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/menu.h"

namespace zora::platform {

// A default text shown with its mnemonic markers removed ("Cu&t" reads "Cut").
std::string withoutMnemonic(std::string_view text);

// The item as the system shows it by default, its text naming `appName` where it names the
// application ("Quit " + appName); the separator has no text.
MenuItem standardItem(StandardItem kind, const std::string& appName);
// The items of the kinds, in order.
std::vector<MenuItem> standardItems(std::initializer_list<StandardItem> kinds,
                                    const std::string& appName);

// The platform's default application menu: the application's submenu (About with `about`,
// Services, Hide, Hide Others, Show All, Quit), then File, Edit, View and Window.
MenuBar defaultMenuBar(const std::string& appName, const AboutInfo& about);

}  // namespace zora::platform
