/*
 * Declares the image commands and their default set; both lists hold the same five names, so the
 * default set covers every declared command.
 */
#include "services/core/image_manifest.h"

namespace zora::services::image {
namespace {

constexpr std::string_view kCommands[] = {
    "from_bytes", "from_path", "new", "rgba", "size",
};

constexpr std::string_view kDefaultCommands[] = {
    "new", "from_bytes", "from_path", "rgba", "size",
};

}  // namespace

acl::ServiceManifestDeclaration manifestDeclaration() {
  return {.key = "core:image", .commands = kCommands, .defaultCommands = kDefaultCommands};
}

}  // namespace zora::services::image
