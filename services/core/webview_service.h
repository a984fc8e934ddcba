#pragma once
// The `webview` service: the web view's page script (printing, the inspector hotkey) and the
// commands that act on a web view.

#include <memory>

#include "bridge/service_plugin.h"

namespace zora::services::core {

std::unique_ptr<ServicePlugin> makeWebviewService();

}  // namespace zora::services::core
