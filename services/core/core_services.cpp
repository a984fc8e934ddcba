/*
 * Creates a fresh instance of each of the nine built-in services and hands the caller sole
 * ownership of them.
 */
#include "services/core/core_services.h"

#include "services/core/app_service.h"
#include "services/core/event_service.h"
#include "services/core/image_service.h"
#include "services/core/menu_service.h"
#include "services/core/path_service.h"
#include "services/core/resources_service.h"
#include "services/core/tray_service.h"
#include "services/core/webview_service.h"
#include "services/core/window_service.h"

namespace zora::services::core {

std::vector<std::unique_ptr<ServicePlugin>> makeCoreServices() {
  // The order of the calls is the order the caller receives. Adding one by one moves each
  // unique_ptr in; a braced initializer list would have to copy them, which does not compile.
  std::vector<std::unique_ptr<ServicePlugin>> services;
  services.push_back(makePathService());
  services.push_back(makeEventService());
  services.push_back(makeWindowService());
  services.push_back(makeWebviewService());
  services.push_back(makeAppService());
  services.push_back(makeResourcesService());
  services.push_back(makeImageService());
  services.push_back(makeMenuService());
  services.push_back(makeTrayService());
  return services;
}

}  // namespace zora::services::core
