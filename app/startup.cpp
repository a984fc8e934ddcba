#include "app/startup.h"

#include <cstdio>
#include <optional>

#include "app/menu_bar.h"
#include "services/log/log_service.h"
#include "services/process/process_service.h"
#include "services/shell/shell_service.h"
#include "services/updater/updater_service.h"
#include "support/log.h"
#include "support/panic.h"
#include "support/thread.h"

namespace zora::app {

AppBuilder productBuilder() {
  AppBuilder builder;
  builder.service(services::process::makeProcessService())
      .service(services::log::makeLogService())
      .service(services::shell::makeShellService())
      .setup([](Application& app) -> std::expected<void, std::string> {
        if (auto updater = app.registerService(services::updater::makeUpdaterService()); !updater) {
          return updater;
        }
        const std::string& name = app.identity().name;
        platform::AboutInfo about{.name = name, .version = app.identity().version};
        auto menu =
            app.installMenuBar(buildMenuBar(app.config().identity.productName, name, about));
        if (menu) log::info(log::kCoreTarget, name + " " + app.identity().version + " started");
        return menu;
      });
  return builder;
}

int run(const PlatformFactory& makePlatform, AppBuilder builder,
        const ContextFactory& makeContext) {
  std::optional<AppContext> context;
  auto thread =
      runOnThreadAndJoin("context-creation", kContextThreadStack, [&] { context = makeContext(); });
  if (!thread) panic("unable to create thread with 8MiB stack: " + thread.error());
  if (thread->failure) {
    std::fputs("creating the generated application context panicked\n", stderr);
    return kPanicExitStatus;
  }

  auto platform = makePlatform();
  if (!platform) panic("error while running the application: " + platform.error());
  auto app = std::move(builder).build(**platform, std::move(*context));
  if (!app) panic("error while running the application: " + app.error());
  return (*app)->run();
}

int exitStatusOf(const std::function<int()>& body) {
  try {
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
