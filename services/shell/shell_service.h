#pragma once
// The `shell` service.

#include <memory>

#include "bridge/service_plugin.h"

namespace zora::services::shell {

std::unique_ptr<ServicePlugin> makeShellService();

}  // namespace zora::services::shell
