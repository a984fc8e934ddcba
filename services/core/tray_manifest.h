#pragma once
// The permission declaration of the `core:tray` service: its commands and its default set.

#include "bridge/acl/manifest_declaration.h"

namespace zora::services::tray {

acl::ServiceManifestDeclaration manifestDeclaration();

}  // namespace zora::services::tray
