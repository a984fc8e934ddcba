/*
 * Builds the umbrella declaration from nine included default sets and leaves its command list
 * unset.
 */
#include "services/core/core_manifest.h"

namespace zora::services::core {
namespace {

// A further built-in service joins this default only once its own entry is listed here.
constexpr std::string_view kDefaultIncludes[] = {
    "core:path:default",      "core:event:default", "core:window:default",
    "core:webview:default",   "core:app:default",   "core:image:default",
    "core:resources:default", "core:menu:default",  "core:tray:default",
};

}  // namespace

acl::ServiceManifestDeclaration manifestDeclaration() {
  return {.key = "core", .defaultIncludes = kDefaultIncludes};
}

}  // namespace zora::services::core
