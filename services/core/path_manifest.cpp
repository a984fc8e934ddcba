/*
 * Declares the eight `core:path` commands, spelled as in PathService's command table, and puts the
 * same eight in the default set; the two lists differ only in order.
 */
#include "services/core/path_manifest.h"

namespace zora::services::path {
namespace {

constexpr std::string_view kCommands[] = {
    "basename", "dirname",   "extname", "is_absolute",
    "join",     "normalize", "resolve", "resolve_directory",
};

constexpr std::string_view kDefaultCommands[] = {
    "resolve_directory", "resolve", "normalize", "join",
    "dirname",           "extname", "basename",  "is_absolute",
};

}  // namespace

acl::ServiceManifestDeclaration manifestDeclaration() {
  return {.key = "core:path", .commands = kCommands, .defaultCommands = kDefaultCommands};
}

}  // namespace zora::services::path
