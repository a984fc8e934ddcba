#pragma once
// The permission declaration of the `core:webview` service: its commands and its default set.

#include "bridge/acl/manifest_declaration.h"

namespace zora::services::webview {

acl::ServiceManifestDeclaration manifestDeclaration();

}  // namespace zora::services::webview
