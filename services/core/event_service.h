#pragma once
// The `event` service: page listeners and emissions from the page.

#include <memory>

#include "bridge/service_plugin.h"

namespace zora::services::core {

std::unique_ptr<ServicePlugin> makeEventService();

}  // namespace zora::services::core
