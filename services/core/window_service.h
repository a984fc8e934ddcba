#pragma once
// The `window` service: the drag-region page script and the commands that query and steer a
// window (geometry, state, monitors, maximizing, closing, dragging).

#include <memory>

#include "bridge/service_plugin.h"
#include "services/core/command_target.h"

namespace zora::services::core {

std::unique_ptr<ServicePlugin> makeWindowService();

// Creates a window with its web view from the call's `options`, the configuration's window
// record; the web-view service's window creation is the same.
CommandResult createWindowFromOptions(Invocation& call);

}  // namespace zora::services::core
