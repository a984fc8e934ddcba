#pragma once
// The permission declaration of the `core:event` service: its commands and its default set.

#include "bridge/acl/manifest_declaration.h"

namespace zora::services::event {

acl::ServiceManifestDeclaration manifestDeclaration();

}  // namespace zora::services::event
