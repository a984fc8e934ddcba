#pragma once
// The command line that hands a path to the system opener, or to a named application, on each
// target. The path is always one argument of its own; no shell ever reads it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/acl/target_platform.h"
#include "services/shell/open_with.h"

namespace zora::services::shell {

// macOS: "/usr/bin/open" path [-a application]. Elsewhere: "xdg-open" path, or the named
// application's own program with the path.
std::vector<std::string> openerCommand(acl::TargetPlatform target, std::string_view path,
                                       const std::optional<OpenWithProgram>& with);

}  // namespace zora::services::shell
