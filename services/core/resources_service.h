#pragma once
// The `resources` service: the page closes the objects it holds by rid.

#include <memory>

#include "bridge/service_plugin.h"

namespace zora::services::core {

std::unique_ptr<ServicePlugin> makeResourcesService();

}  // namespace zora::services::core
