/*
 * Gives the permission system the command names that can be granted under `core:webview`, and the
 * smaller set that is granted by default.
 */
#include "services/core/webview_manifest.h"

namespace zora::services::webview {
namespace {

constexpr std::string_view kCommands[] = {
    "clear_all_browsing_data",
    "create_webview",
    "create_webview_window",
    "get_all_webviews",
    "internal_toggle_devtools",
    "print",
    "reparent",
    "set_webview_background_color",
    "set_webview_focus",
    "set_webview_position",
    "set_webview_size",
    "set_webview_zoom",
    "webview_close",
    "webview_hide",
    "webview_position",
    "webview_show",
    "webview_size",
};

// Every name here also stands in `kCommands`. The set covers listing, position, size and the
// inspector toggle; creating, closing or moving a web view takes a further grant.
constexpr std::string_view kDefaultCommands[] = {
    "get_all_webviews",
    "webview_position",
    "webview_size",
    "internal_toggle_devtools",
};

}  // namespace

acl::ServiceManifestDeclaration manifestDeclaration() {
  return {.key = "core:webview", .commands = kCommands, .defaultCommands = kDefaultCommands};
}

}  // namespace zora::services::webview
