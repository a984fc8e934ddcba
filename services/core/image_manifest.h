#pragma once
// The permission declaration of the `core:image` service: its commands and its default set.

#include "bridge/acl/manifest_declaration.h"

namespace zora::services::image {

acl::ServiceManifestDeclaration manifestDeclaration();

}  // namespace zora::services::image
