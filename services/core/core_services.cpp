#include "services/core/core_services.h"

#include "page/scripts.h"
#include "services/core/app_service.h"
#include "services/core/event_service.h"
#include "services/core/image_service.h"
#include "services/core/path_service.h"
#include "services/core/platform_script.h"
#include "services/core/resources_service.h"
#include "services/core/webview_service.h"

namespace zora::services::core {
namespace {

// A service that, for now, only adds its script to every page.
class PageScriptService final : public ServicePlugin {
 public:
  PageScriptService(std::string name, std::string script)
      : ServicePlugin(std::move(name)), script_(std::move(script)) {}
  std::optional<std::string> pageScript() const override { return script_; }

 private:
  std::string script_;
};

}  // namespace

std::vector<std::unique_ptr<ServicePlugin>> makeCoreServices() {
  std::vector<std::unique_ptr<ServicePlugin>> services;
  services.push_back(makePathService());
  services.push_back(makeEventService());
  services.push_back(std::make_unique<PageScriptService>(
      "window", platformPageScript(page::scripts::kWindowDragRegion)));
  services.push_back(makeWebviewService());
  services.push_back(makeAppService());
  services.push_back(makeResourcesService());
  services.push_back(makeImageService());
  services.push_back(std::make_unique<ServicePlugin>("menu"));
  services.push_back(std::make_unique<ServicePlugin>("tray"));
  return services;
}

}  // namespace zora::services::core
