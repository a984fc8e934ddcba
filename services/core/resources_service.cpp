#include "services/core/resources_service.h"

#include <array>

#include "bridge/arguments.h"
#include "services/core/resource_registries.h"

namespace zora::services::core {
namespace {

using nlohmann::json;

// The calling web view's table first, then its window's, then the application's; when none
// holds the id, the answer is the last table's refusal.
std::expected<json, std::string> close(Invocation& call) {
  auto rid = Arguments(call).required<ResourceId>("rid");
  if (!rid) return std::unexpected(rid.error());
  ResourceRegistries& registries = call.app.resources();
  using Owner = ResourceRegistries::Owner;
  const std::array<std::shared_ptr<ResourceRegistry>, 2> owned = {
      registries.find(Owner::Webview, call.webviewLabel),
      registries.find(Owner::Window, call.windowLabel)};
  for (const auto& registry : owned) {
    if (registry && registry->close(*rid)) return nullptr;
  }
  auto closed = registries.app().close(*rid);
  if (!closed) return std::unexpected(closed.error());
  return nullptr;
}

class ResourcesService final : public ServicePlugin {
 public:
  ResourcesService() : ServicePlugin("resources") {}
  const CommandTable& commands() const override {
    static const CommandTable kCommands = {{"close", valueCommand(CommandThread::Main, close)}};
    return kCommands;
  }
};

}  // namespace

std::unique_ptr<ServicePlugin> makeResourcesService() {
  return std::make_unique<ResourcesService>();
}

}  // namespace zora::services::core
