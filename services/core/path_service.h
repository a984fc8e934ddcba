#pragma once
// The `path` service: base directories and lexical path utilities; its page script gives the
// page the separator and the delimiter.

#include <memory>

#include "bridge/service_plugin.h"

namespace zora::services::core {

std::unique_ptr<ServicePlugin> makePathService();

}  // namespace zora::services::core
