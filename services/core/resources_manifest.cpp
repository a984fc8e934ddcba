/*
 * Declares `close`, the one command of the `core:resources` service, and puts it in the default
 * set too.
 */
#include "services/core/resources_manifest.h"

namespace zora::services::resources {
namespace {

constexpr std::string_view kCommands[] = {
    "close",
};

constexpr std::string_view kDefaultCommands[] = {
    "close",
};

}  // namespace

acl::ServiceManifestDeclaration manifestDeclaration() {
  return {.key = "core:resources", .commands = kCommands, .defaultCommands = kDefaultCommands};
}

}  // namespace zora::services::resources
