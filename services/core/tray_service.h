#pragma once
// The `tray` service: icons in the desktop's status area, found again by their ids, with a menu,
// tooltip, title and visibility; what the user does with an icon reaches the page as tray events
// through the channel given at creation.

#include <memory>

#include "bridge/service_plugin.h"

namespace zora::services::core {

std::unique_ptr<ServicePlugin> makeTrayService();

}  // namespace zora::services::core
