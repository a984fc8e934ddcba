#pragma once
// The permission declaration of the `shell` service: its commands and its default set.

#include "bridge/acl/manifest_declaration.h"

namespace zora::services::shell {

acl::ServiceManifestDeclaration manifestDeclaration();

}  // namespace zora::services::shell
