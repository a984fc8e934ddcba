/*
 * Declares four event commands and grants the same four by default, listed in a different order.
 */
#include "services/core/event_manifest.h"

namespace zora::services::event {
namespace {

constexpr std::string_view kCommands[] = {
    "emit",
    "emit_to",
    "listen",
    "unlisten",
};

// A command added above stays out of the default until listed here too.
constexpr std::string_view kDefaultCommands[] = {
    "listen",
    "unlisten",
    "emit",
    "emit_to",
};

}  // namespace

acl::ServiceManifestDeclaration manifestDeclaration() {
  return {.key = "core:event", .commands = kCommands, .defaultCommands = kDefaultCommands};
}

}  // namespace zora::services::event
