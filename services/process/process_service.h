#pragma once
// The `process` service: lets the page end the application or relaunch it.

#include <memory>

#include "bridge/service_plugin.h"
#include "services/process/process_control.h"

namespace zora::services::process {

std::unique_ptr<ServicePlugin> makeProcessService(ProcessControl control = {});

}  // namespace zora::services::process
