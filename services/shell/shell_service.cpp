#include "services/shell/shell_service.h"

namespace zora::services::shell {

std::unique_ptr<ServicePlugin> makeShellService() {
  return std::make_unique<ServicePlugin>("shell");
}

}  // namespace zora::services::shell
