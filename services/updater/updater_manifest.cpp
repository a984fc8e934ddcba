/*
 * Declares the updater's commands for the permission system; both lists hold the same four names,
 * in different orders, so the default set covers every command.
 */
#include "services/updater/updater_manifest.h"

namespace zora::services::updater {
namespace {

constexpr std::string_view kCommands[] = {
    "check",
    "download",
    "download_and_install",
    "install",
};

constexpr std::string_view kDefaultCommands[] = {
    "check",
    "download",
    "install",
    "download_and_install",
};

}  // namespace

acl::ServiceManifestDeclaration manifestDeclaration() {
  return {.key = "updater", .commands = kCommands, .defaultCommands = kDefaultCommands};
}

}  // namespace zora::services::updater
