#include "services/process/process_service.h"

namespace zora::services::process {

std::unique_ptr<ServicePlugin> makeProcessService() {
  return std::make_unique<ServicePlugin>("process");
}

}  // namespace zora::services::process
