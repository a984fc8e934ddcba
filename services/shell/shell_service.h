#pragma once
// The `shell` service: hands URLs and paths that its open rule admits to the system opener, makes
// the page's new-window links open outside the application, and runs the programs that the grant
// allows.

#include <memory>

#include "bridge/service_plugin.h"

namespace zora::services::shell {

std::unique_ptr<ServicePlugin> makeShellService();

}  // namespace zora::services::shell
