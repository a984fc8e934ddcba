/*
 * Declares the menu commands and their default set. Both lists hold the same 22 names in different
 * orders, so the default set covers every declared command.
 */
#include "services/core/menu_manifest.h"

namespace zora::services::menu {
namespace {

constexpr std::string_view kCommands[] = {
    "append",
    "create_default",
    "get",
    "insert",
    "is_checked",
    "is_enabled",
    "items",
    "new",
    "popup",
    "prepend",
    "remove",
    "remove_at",
    "set_accelerator",
    "set_as_app_menu",
    "set_as_help_menu_for_nsapp",
    "set_as_window_menu",
    "set_as_windows_menu_for_nsapp",
    "set_checked",
    "set_enabled",
    "set_icon",
    "set_text",
    "text",
};

// A name listed above but left out here would be declared without belonging to the default set.
constexpr std::string_view kDefaultCommands[] = {
    "new",
    "append",
    "prepend",
    "insert",
    "remove",
    "remove_at",
    "items",
    "get",
    "popup",
    "create_default",
    "set_as_app_menu",
    "set_as_window_menu",
    "text",
    "set_text",
    "is_enabled",
    "set_enabled",
    "set_accelerator",
    "set_as_windows_menu_for_nsapp",
    "set_as_help_menu_for_nsapp",
    "is_checked",
    "set_checked",
    "set_icon",
};

}  // namespace

acl::ServiceManifestDeclaration manifestDeclaration() {
  // Both arrays have static storage, so the declaration may refer to them after this returns.
  return {.key = "core:menu", .commands = kCommands, .defaultCommands = kDefaultCommands};
}

}  // namespace zora::services::menu
