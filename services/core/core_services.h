#pragma once
// The core services the application registers itself, in their fixed order.

#include <memory>
#include <vector>

#include "bridge/service_plugin.h"

namespace zora::services::core {

std::vector<std::unique_ptr<ServicePlugin>> makeCoreServices();

}  // namespace zora::services::core
