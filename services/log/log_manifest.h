#pragma once
// The permission declaration of the `log` service: its commands and its default set.

#include "bridge/acl/manifest_declaration.h"

namespace zora::services::log {

acl::ServiceManifestDeclaration manifestDeclaration();

}  // namespace zora::services::log
