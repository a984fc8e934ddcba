#pragma once
// The `log` service.

#include <memory>

#include "bridge/service_plugin.h"

namespace zora::services::log {

std::unique_ptr<ServicePlugin> makeLogService();

}  // namespace zora::services::log
