#pragma once
// Which entries of a manifest would grant a command: what a refusal names so that the grant's
// author knows what to add.

#include <string>
#include <string_view>
#include <vector>

#include "bridge/acl/manifest.h"

namespace zora::acl {

// "default" when the default set grants the command, each set that grants it and each
// permission whose allow list names it, sorted bytewise. A set grants a command when one of its
// members does; members that name another manifest's entries grant nothing here.
std::vector<std::string> grantingIdentifiers(const ServiceManifest& manifest,
                                             std::string_view command);

}  // namespace zora::acl
