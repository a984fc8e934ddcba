#pragma once
// The `app` service: the application's identity, hiding and showing it, its theme and its
// default window icon.

#include <memory>

#include "bridge/service_plugin.h"

namespace zora::services::core {

// The version of the native runtime the page talks to.
inline constexpr const char* kNativeVersion = "1.0.0";

std::unique_ptr<ServicePlugin> makeAppService();

}  // namespace zora::services::core
