#pragma once
// The permission declaration of the `core:menu` service: its commands and its default set.

#include "bridge/acl/manifest_declaration.h"

namespace zora::services::menu {

acl::ServiceManifestDeclaration manifestDeclaration();

}  // namespace zora::services::menu
