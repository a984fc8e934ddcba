#pragma once
// The permission declaration of the `core:app` service: its commands and its default set.

#include "bridge/acl/manifest_declaration.h"

namespace zora::services::app {

acl::ServiceManifestDeclaration manifestDeclaration();

}  // namespace zora::services::app
