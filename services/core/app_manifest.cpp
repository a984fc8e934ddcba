/*
 * Declares the seven commands of the service under its permission key, together with the smaller
 * set that is granted by default.
 */
#include "services/core/app_manifest.h"

namespace zora::services::app {
namespace {

constexpr std::string_view kCommands[] = {
    "app_hide",      "app_show", "default_window_icon", "name", "native_version",
    "set_app_theme", "version",
};

// Only the constant reads are here; hiding, showing, theming and the icon stay outside the default
// set.
constexpr std::string_view kDefaultCommands[] = {
    "version",
    "name",
    "native_version",
};

}  // namespace

acl::ServiceManifestDeclaration manifestDeclaration() {
  return {.key = "core:app", .commands = kCommands, .defaultCommands = kDefaultCommands};
}

}  // namespace zora::services::app
