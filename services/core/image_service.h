#pragma once
// The `image` service: image objects made from raw RGBA pixels, kept in the calling web view's
// registry.

#include <memory>

#include "bridge/service_plugin.h"

namespace zora::services::core {

std::unique_ptr<ServicePlugin> makeImageService();

}  // namespace zora::services::core
