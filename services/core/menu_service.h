#pragma once
// The `menu` service: menus, submenus and items the page builds, changes, installs as the
// application's or a window's menu, or pops up as context menus; clicks reach the page through
// the channel stored under the item's id.

#include <memory>

#include "bridge/service_plugin.h"

namespace zora::services::core {

std::unique_ptr<ServicePlugin> makeMenuService();

}  // namespace zora::services::core
