#pragma once
// The URL a web view loads first.

#include <expected>
#include <string>

#include "bridge/app_config.h"
#include "platform/window_spec.h"

namespace zora::app {

// "index.html" loads the front-end URL unchanged, other app paths are resolved against it, and an
// absolute URL is used as it is; "data" URLs are refused.
std::expected<std::string, std::string> resolveStartUrl(const platform::WindowUrl& start,
                                                        const FrontendConfig& frontend);

}  // namespace zora::app
