#pragma once
// The permission declaration of the `core:path` service: its commands and its default set.

#include "bridge/acl/manifest_declaration.h"

namespace zora::services::path {

acl::ServiceManifestDeclaration manifestDeclaration();

}  // namespace zora::services::path
