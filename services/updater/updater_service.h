#pragma once
// The `updater` service: checks the update endpoints for a newer version, downloads and verifies
// its package, and installs it over the application bundle, all driven by the page.

#include <memory>

#include "bridge/service_plugin.h"

namespace zora::services::updater {

std::unique_ptr<ServicePlugin> makeUpdaterService();

}  // namespace zora::services::updater
