/*
 * Runs the product with three changes: its platform is wrapped by the harness, its frontend URL is
 * replaced, and its command gate is wrapped to let the bench command through.
 */
#include "bench/webview/bench_app.h"

#include "app/product_config.h"
#include "app/startup.h"
#include "bench/webview/bench_platform.h"
#include "bench/webview/bytes_service.h"
#include "platform/gtk/gtk_platform.h"

namespace zora::bench {

int runBenchApp(const std::string& webAppUrl) {
  // Declared outside the run because the platform keeps a reference to it and the web view's
  // callbacks capture its address.
  Harness harness;
  auto makePlatform = [&](const platform::DesktopIdentity& identity)
      -> std::expected<std::unique_ptr<platform::Platform>, std::string> {
    auto real = platform::gtk::createGtkPlatform(identity);
    if (!real) return std::unexpected(real.error());
    return std::make_unique<BenchPlatform>(std::move(*real), harness);
  };
  auto makeContext = [&] {
    app::AppContext context = app::productContext();
    context.config.frontend.frontendUrl = webAppUrl;
    // The wrapper takes over the product's gate before replacing it.
    context.commandGate = std::make_shared<BytesCommandGate>(std::move(context.commandGate));
    return context;
  };
  return app::exitStatusOf([&] {
    app::AppBuilder builder = app::productBuilder();
    builder.service(makeBytesService());
    return app::run(makePlatform, std::move(builder), makeContext);
  });
}

}  // namespace zora::bench
