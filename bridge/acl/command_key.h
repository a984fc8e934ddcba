#pragma once
// How commands are named: the key of the grant tables and the name refusal texts display.

#include <string>
#include <string_view>

namespace zora::acl {

// The service name a permission key stands for in command names: "core:window" gives "window".
std::string_view serviceNameOf(std::string_view permissionKey);

// "plugin:{service}|{command}", or the bare command for the application's own commands.
std::string commandKey(std::string_view serviceName, std::string_view command);

// "{service}.{command}", or the bare command for the application's own commands.
std::string displayName(std::string_view serviceName, std::string_view command);

}  // namespace zora::acl
