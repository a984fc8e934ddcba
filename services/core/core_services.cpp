#include "services/core/core_services.h"

#include <array>
#include <string_view>

namespace zora::services::core {

std::vector<std::unique_ptr<ServicePlugin>> makeCoreServices() {
  constexpr std::array<std::string_view, 9> kOrder = {
      "path", "event", "window", "webview", "app", "resources", "image", "menu", "tray"};
  std::vector<std::unique_ptr<ServicePlugin>> services;
  for (std::string_view name : kOrder) {
    services.push_back(std::make_unique<ServicePlugin>(std::string(name)));
  }
  return services;
}

}  // namespace zora::services::core
