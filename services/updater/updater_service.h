#pragma once
// The `updater` service.

#include <memory>

#include "bridge/service_plugin.h"

namespace zora::services::updater {

std::unique_ptr<ServicePlugin> makeUpdaterService();

}  // namespace zora::services::updater
