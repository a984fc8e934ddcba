/*
 * Declares the eleven `core:tray` commands, spelled as in TrayService's command table, and their
 * default set.
 */
#include "services/core/tray_manifest.h"

namespace zora::services::tray {
namespace {

constexpr std::string_view kCommands[] = {
    "get_by_id",
    "new",
    "remove_by_id",
    "set_icon",
    "set_icon_as_template",
    "set_menu",
    "set_show_menu_on_left_click",
    "set_temp_dir_path",
    "set_title",
    "set_tooltip",
    "set_visible",
};

// Holds the same eleven names as the list above in another order, so the default set leaves out no
// command.
constexpr std::string_view kDefaultCommands[] = {
    "new",
    "get_by_id",
    "remove_by_id",
    "set_icon",
    "set_menu",
    "set_tooltip",
    "set_title",
    "set_visible",
    "set_temp_dir_path",
    "set_icon_as_template",
    "set_show_menu_on_left_click",
};

}  // namespace

acl::ServiceManifestDeclaration manifestDeclaration() {
  return {.key = "core:tray", .commands = kCommands, .defaultCommands = kDefaultCommands};
}

}  // namespace zora::services::tray
