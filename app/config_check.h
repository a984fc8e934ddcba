#pragma once
// The owner's settings in the configuration records, parsed as the records are built: the
// version as a semantic version, the front-end and development URLs as URLs. A malformed one
// stops the start with a message that names it, instead of reaching the running application.

#include <expected>
#include <string>

#include "bridge/app_config.h"

namespace zora::app {

std::expected<void, std::string> checkOwnerSettings(const AppConfig& config);

}  // namespace zora::app
