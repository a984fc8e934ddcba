#pragma once
// The platform factory for app::run in tests: a headless platform, whose address the test gets
// to drive it while the application runs.

#include <memory>

#include "app/startup.h"
#include "platform/headless/headless_platform.h"

namespace zora::testing {

inline app::PlatformFactory headlessFactory(platform::headless::HeadlessPlatform*& made) {
  return [&made](const platform::DesktopIdentity&)
             -> std::expected<std::unique_ptr<platform::Platform>, std::string> {
    auto platform = std::make_unique<platform::headless::HeadlessPlatform>();
    made = platform.get();
    return platform;
  };
}

}  // namespace zora::testing
