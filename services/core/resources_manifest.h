#pragma once
// The permission declaration of the `core:resources` service: its commands and its default set.

#include "bridge/acl/manifest_declaration.h"

namespace zora::services::resources {

acl::ServiceManifestDeclaration manifestDeclaration();

}  // namespace zora::services::resources
