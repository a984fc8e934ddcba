#pragma once
// The product's grant: one capability, local pages in every window, resolved against the
// manifests of all services into the tables the permission authority holds. Built once at start
// on the context-creation thread.

#include "bridge/acl/capability.h"
#include "bridge/acl/resolved_grant.h"

namespace zora::app {

// The capability as written: its identifier, contexts, windows and permission references.
acl::Capability productCapability();

// Every service's manifest, derived from the services' declarations.
acl::ManifestTable productManifests();

// The resolved tables with the manifests. The grant is compiled in, so a failure to resolve it
// is a programming error and panics.
acl::PermissionData productGrant();

}  // namespace zora::app
