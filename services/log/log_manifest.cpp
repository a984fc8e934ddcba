/*
 * Declares one command, which is also allowed by default; both arrays have static storage, so they
 * outlive the declarations built from them.
 */
#include "services/log/log_manifest.h"

namespace zora::services::log {
namespace {

constexpr std::string_view kCommands[] = {
    "log",
};

constexpr std::string_view kDefaultCommands[] = {
    "log",
};

}  // namespace

acl::ServiceManifestDeclaration manifestDeclaration() {
  return {.key = "log", .commands = kCommands, .defaultCommands = kDefaultCommands};
}

}  // namespace zora::services::log
