#include "services/updater/updater_service.h"

namespace zora::services::updater {

std::unique_ptr<ServicePlugin> makeUpdaterService() {
  return std::make_unique<ServicePlugin>("updater");
}

}  // namespace zora::services::updater
