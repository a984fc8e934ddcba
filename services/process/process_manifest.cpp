/*
 * Declares `exit` and `restart` under the key "process", in two separate arrays: a command added
 * to one does not enter the other.
 */
#include "services/process/process_manifest.h"

namespace zora::services::process {
namespace {

constexpr std::string_view kCommands[] = {
    "exit",
    "restart",
};

constexpr std::string_view kDefaultCommands[] = {
    "exit",
    "restart",
};

}  // namespace

acl::ServiceManifestDeclaration manifestDeclaration() {
  return {.key = "process", .commands = kCommands, .defaultCommands = kDefaultCommands};
}

}  // namespace zora::services::process
