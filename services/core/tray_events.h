#pragma once
// Tray events as the page receives them: objects tagged by `type`.

#include <nlohmann/json.hpp>
#include <string>

#include "platform/tray.h"

namespace zora::services::tray {

nlohmann::ordered_json eventJson(const std::string& trayId, const platform::TrayEvent& event);

}  // namespace zora::services::tray
