#pragma once
// The permission declaration of the `process` service: its commands and its default set.

#include "bridge/acl/manifest_declaration.h"

namespace zora::services::process {

acl::ServiceManifestDeclaration manifestDeclaration();

}  // namespace zora::services::process
