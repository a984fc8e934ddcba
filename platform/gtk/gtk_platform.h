#pragma once
// The real backend: GTK 3 windows with WebKitGTK web views. Only files in this folder include
// GTK or WebKit headers.

#include <expected>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace zora::platform::gtk {

// Fails when GTK cannot start, for instance without a display. Windows carry `identity`'s
// application id as their class and icon name, so the desktop matches them to the installed
// desktop entry.
std::expected<std::unique_ptr<Platform>, std::string> createGtkPlatform(
    const DesktopIdentity& identity);

}  // namespace zora::platform::gtk
