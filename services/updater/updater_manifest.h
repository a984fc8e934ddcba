#pragma once
// The permission declaration of the `updater` service: its commands and its default set.

#include "bridge/acl/manifest_declaration.h"

namespace zora::services::updater {

acl::ServiceManifestDeclaration manifestDeclaration();

}  // namespace zora::services::updater
