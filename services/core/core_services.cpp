#include "services/core/core_services.h"

#include "bridge/page_template.h"
#include "page/scripts.h"
#include "services/core/app_service.h"
#include "services/core/event_service.h"
#include "services/core/image_service.h"
#include "services/core/path_service.h"
#include "services/core/resources_service.h"

namespace zora::services::core {
namespace {

#ifdef __APPLE__
constexpr bool kIsMacos = true;
#else
constexpr bool kIsMacos = false;
#endif

// A service that, for now, only adds its script to every page.
class PageScriptService final : public ServicePlugin {
 public:
  PageScriptService(std::string name, std::string script)
      : ServicePlugin(std::move(name)), script_(std::move(script)) {}
  std::optional<std::string> pageScript() const override { return script_; }

 private:
  std::string script_;
};

// Window and web-view scripts follow the platform's shortcuts and double-click rule.
std::unique_ptr<ServicePlugin> withPlatformScript(std::string name, std::string_view script) {
  return std::make_unique<PageScriptService>(
      std::move(name), fillTemplate(script, {{"__ZORA_TEMPLATE_IS_MACOS__", kIsMacos}}));
}

}  // namespace

std::vector<std::unique_ptr<ServicePlugin>> makeCoreServices() {
  std::vector<std::unique_ptr<ServicePlugin>> services;
  services.push_back(makePathService());
  services.push_back(makeEventService());
  services.push_back(withPlatformScript("window", page::scripts::kWindowDragRegion));
  services.push_back(withPlatformScript("webview", page::scripts::kWebviewPrint));
  services.push_back(makeAppService());
  services.push_back(makeResourcesService());
  services.push_back(makeImageService());
  services.push_back(std::make_unique<ServicePlugin>("menu"));
  services.push_back(std::make_unique<ServicePlugin>("tray"));
  return services;
}

}  // namespace zora::services::core
