#pragma once
// The product's services, from one place: those the builder queues, the one the setup step
// registers, and the page scripts of all of them, which the context needs before any of them is
// registered.

#include <memory>
#include <vector>

#include "app/app_context.h"
#include "bridge/service_plugin.h"

namespace zora::app {

// `process`, `log` and `shell`, in their registration order.
std::vector<std::unique_ptr<ServicePlugin>> makeQueuedServices();

// `updater`, which the setup step registers once the main window exists.
std::unique_ptr<ServicePlugin> makeSetupService();

// The scripts of every service the product will have, in its registration order: the queued
// services, the core services the application registers while it is built, then the setup
// service. Each service's own pageScript() and globalApiScript() say what they are.
ServiceScripts productServiceScripts();

}  // namespace zora::app
