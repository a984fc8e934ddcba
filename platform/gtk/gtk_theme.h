#pragma once
// The process-wide light or dark appearance of GTK and its web views. GTK 3 has no per-window
// appearance: one setting on the default screen themes every window and every page
// (`prefers-color-scheme`).

#include <optional>

#include "platform/window_spec.h"

namespace zora::platform::gtk {

// The appearance in effect: the application's preference, the theme's name ("…-dark") or a
// dark variant forced through the GTK_THEME environment variable.
Theme currentTheme();

// nullopt gives the choice back to the system.
void applyTheme(std::optional<Theme> theme);

}  // namespace zora::platform::gtk
