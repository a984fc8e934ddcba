#include "services/log/log_service.h"

namespace zora::services::log {

std::unique_ptr<ServicePlugin> makeLogService() {
  return std::make_unique<ServicePlugin>("log");
}

}  // namespace zora::services::log
