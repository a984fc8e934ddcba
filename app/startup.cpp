/*
 * Takes the program from its builder to its exit status. run() first has the context made on a
 * separate thread, then makes the platform from the context's identifier, and only then builds and
 * runs the application. A failure while making the context is printed and returned as a status,
 * whereas later ones panic and are left to exitStatusOf(), which is meant to wrap the whole call.
 */
#include "app/startup.h"

#include <cstdio>
#include <exception>
#include <optional>

#include "app/menu_bar.h"
#include "app/product_services.h"
#include "support/log.h"
#include "support/panic.h"
#include "support/thread.h"

namespace zora::app {
namespace {

std::string failureText(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "an unknown error";
  }
}

}  // namespace

AppBuilder productBuilder() {
  AppBuilder builder;
  for (auto& service : makeQueuedServices()) builder.service(std::move(service));
  builder.setup([](Application& app) -> std::expected<void, std::string> {
    // A failed updater registration ends the setup here, before the menu bar is installed or the
    // start is logged.
    if (auto updater = app.registerService(makeSetupService()); !updater) return updater;
    const std::string& name = app.identity().name;
    platform::AboutInfo about{.name = name, .version = app.identity().version};
    auto menu = app.installMenuBar(buildMenuBar(app.config().identity.productName, name, about));
    if (menu) log::info(log::kCoreTarget, name + " " + app.identity().version + " started");
    return menu;
  });
  return builder;
}

int run(const PlatformFactory& makePlatform, AppBuilder builder,
        const ContextFactory& makeContext) {
  // Empty until the thread has assigned it. If makeContext() throws it stays empty, so the failure
  // check must come before the first dereference.
  std::optional<AppContext> context;
  auto thread =
      runOnThreadAndJoin("context-creation", kContextThreadStack, [&] { context = makeContext(); });
  if (!thread) panic("unable to create thread with 8MiB stack: " + thread.error());
  if (thread->failure) {
    std::fprintf(stderr, "creating the generated application context panicked: %s\n",
                 failureText(thread->failure).c_str());
    return kPanicExitStatus;
  }

  auto platform = makePlatform({context->config.identity.identifier});
  if (!platform) panic("error while running the application: " + platform.error());
  // `app` is declared after `platform` and so is destroyed first, while the platform it was built
  // on still exists.
  auto app = std::move(builder).build(**platform, std::move(*context));
  if (!app) panic("error while running the application: " + app.error());
  return (*app)->run();
}

int exitStatusOf(const std::function<int()>& body) {
  try {
    // Only exceptions become the panic status; a normal return passes through unchanged, whatever
    // its value.
    return body();
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "%s\n", failure.what());
  } catch (...) {
    std::fputs("panicked with an unknown error\n", stderr);
  }
  std::fflush(stderr);
  return kPanicExitStatus;
}

}  // namespace zora::app
