/*
 * Creates the product's services as fresh, uniquely owned objects on each call.
 * makeQueuedServices() and makeSetupService() serve both the real registration in productBuilder()
 * and the script collection here, so a service added to either function shows up in both.
 */
#include "app/product_services.h"

#include "app/page_scripts.h"
#include "services/core/core_services.h"
#include "services/log/log_service.h"
#include "services/process/process_service.h"
#include "services/shell/shell_service.h"
#include "services/updater/updater_service.h"

namespace zora::app {

std::vector<std::unique_ptr<ServicePlugin>> makeQueuedServices() {
  std::vector<std::unique_ptr<ServicePlugin>> services;
  services.push_back(services::process::makeProcessService());
  services.push_back(services::log::makeLogService());
  services.push_back(services::shell::makeShellService());
  return services;
}

std::unique_ptr<ServicePlugin> makeSetupService() {
  return services::updater::makeUpdaterService();
}

ServiceScripts productServiceScripts() {
  // Fresh instances only to ask for their scripts: none is initialised or registered.
  std::vector<std::unique_ptr<ServicePlugin>> services = makeQueuedServices();
  // The loop keeps the temporary vector alive until it ends, so its elements can be moved out one
  // by one.
  for (auto& core : services::core::makeCoreServices()) services.push_back(std::move(core));
  services.push_back(makeSetupService());
  return collectServiceScripts(services);
}

}  // namespace zora::app
