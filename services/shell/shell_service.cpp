#include "services/shell/shell_service.h"

#include "page/scripts.h"

namespace zora::services::shell {
namespace {

class ShellService final : public ServicePlugin {
 public:
  ShellService() : ServicePlugin("shell") {}
  // Hands clicks on _blank links with web, mail and phone URLs to the system.
  std::optional<std::string> pageScript() const override {
    return std::string(page::scripts::kShellLink);
  }
};

}  // namespace

std::unique_ptr<ServicePlugin> makeShellService() {
  return std::make_unique<ShellService>();
}

}  // namespace zora::services::shell
