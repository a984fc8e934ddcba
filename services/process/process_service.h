#pragma once
// The `process` service.

#include <memory>

#include "bridge/service_plugin.h"

namespace zora::services::process {

std::unique_ptr<ServicePlugin> makeProcessService();

}  // namespace zora::services::process
