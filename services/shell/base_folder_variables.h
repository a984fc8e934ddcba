#pragma once
// The base-folder variables a program entry's path may start with: "$" and the upper-case name
// of a base folder of the path service ("$HOME", "$APPDATA", "$RESOURCE", ...).

#include "platform/base_directories.h"
#include "services/shell/allowed_program.h"

namespace zora::services::shell {

// Resolves the variables over `environment`, which must outlive the resolver.
BaseFolderResolver baseFolderResolver(const platform::DirectoryEnvironment& environment);

}  // namespace zora::services::shell
