#pragma once
// The text a refused call receives: why the grant does not admit it, and what would.

#include <string>
#include <string_view>

#include "bridge/acl/origin.h"
#include "bridge/acl/resolved_grant.h"

namespace zora::acl {

// `service` is the name written in the command ("window" for "plugin:window|set_title"), or
// the application's key for its own commands. A call the grant does admit gives "allowed".
std::string refusalText(const PermissionData& data, std::string_view service,
                        std::string_view command, std::string_view windowLabel,
                        std::string_view webviewLabel, const Origin& origin);

}  // namespace zora::acl
