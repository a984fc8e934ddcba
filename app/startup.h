#pragma once
// The startup sequence: the queued services, the context built on its own thread, the
// application built and run; and the entry point's guard that turns a panic into status 101.

#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "app/app_context.h"
#include "app/application.h"
#include "app/product_config.h"
#include "platform/platform.h"

namespace zora::app {

// Makes the platform for an application known to the desktop as `identity`.
using PlatformFactory = std::function<std::expected<std::unique_ptr<platform::Platform>, std::string>(
    const platform::DesktopIdentity& identity)>;
using ContextFactory = std::function<AppContext()>;

inline constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;

// The product's builder: `process`, `log` and `shell` queued in that order, and the setup
// callback that registers `updater`.
AppBuilder productBuilder();

// Builds the context on the `context-creation` thread while this thread waits, then builds the
// application on a platform from `makePlatform` and runs it. Returns the loop's exit code;
// failures panic.
int run(const PlatformFactory& makePlatform, AppBuilder builder,
        const ContextFactory& makeContext = productContext);

// Runs `body` and turns a panic (any exception) into its message on standard error and status
// 101.
int exitStatusOf(const std::function<int()>& body);

}  // namespace zora::app
