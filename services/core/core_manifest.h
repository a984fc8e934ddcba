#pragma once
// The permission declaration of `core`, the umbrella of the built-in services: no commands of
// its own, and a default set made of every built-in service's default set.

#include "bridge/acl/manifest_declaration.h"

namespace zora::services::core {

acl::ServiceManifestDeclaration manifestDeclaration();

}  // namespace zora::services::core
