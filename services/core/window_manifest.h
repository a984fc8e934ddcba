#pragma once
// The permission declaration of the `core:window` service: its commands and its default set.

#include "bridge/acl/manifest_declaration.h"

namespace zora::services::window {

acl::ServiceManifestDeclaration manifestDeclaration();

}  // namespace zora::services::window
