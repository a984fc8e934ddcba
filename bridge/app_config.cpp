/*
 * Looks up a service's settings; the static null keeps the returned reference valid for absent
 * names.
 */
#include "bridge/app_config.h"

namespace zora {

const nlohmann::json& AppConfig::serviceSettings(std::string_view name) const {
  static const nlohmann::json kNull;
  auto found = services.find(name);
  return found == services.end() ? kNull : *found;
}

}  // namespace zora
