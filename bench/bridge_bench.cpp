// The native dispatch path without a web view: a scheme request for "plugin:app|version" is
// parsed, its invoke key checked, admitted by the product's grant, run (on the task pool, like
// every app command) and answered as an HTTP response back on the main thread. Also the refusal
// path, which builds its text and answers at once.

#include <benchmark/benchmark.h>

#include "app/application.h"
#include "app/product_config.h"
#include "platform/headless/headless_platform.h"
#include "services/core/core_services.h"

namespace {

using namespace zora;

constexpr const char* kKey = "bench-invoke-key-0123";

struct Fixture {
  platform::headless::HeadlessPlatform platform;
  std::unique_ptr<app::Application> app;

  Fixture() {
    app::AppContext context = app::productContext();
    context.config.frontend.frontendUrl = "https://app.example/";
    app = std::make_unique<app::Application>(platform, std::move(context), kKey, app::SetupHook{},
                                             app::RunEventCallback{});
    for (auto& service : services::core::makeCoreServices()) {
      (void)app->registerService(std::move(service));
    }
    platform::WindowSpec spec;
    spec.url = {platform::WindowUrl::Kind::External, "https://app.example/"};
    (void)app->createWindow(spec);
  }

  platform::headless::HeadlessWebView& webView() {
    return static_cast<platform::headless::HeadlessWindow*>(app->window("main"))->webView();
  }
};

platform::SchemeRequest request(std::string path) {
  return {"POST",
          "",
          std::move(path),
          {{"Content-Type", "application/json"},
           {"Native-Invoke-Key", kKey},
           {"Origin", "https://app.example"},
           {"Native-Callback", "1234567"},
           {"Native-Error", "7654321"}},
          {'{', '}'}};
}

// One call after another: a command that runs on the task pool answers through the loop, so the
// loop runs and each step waits for the previous answer.
void Dispatch(benchmark::State& state, std::string path) {
  Fixture fixture;
  auto& view = fixture.webView();
  auto& loop = fixture.app->loop();
  const auto prototype = request(std::move(path));
  std::shared_ptr<platform::headless::RecordedReply> reply;
  std::function<void()> step = [&] {
    if (reply && !reply->done()) {
      loop.post(step);
      return;
    }
    if (!state.KeepRunning()) {
      loop.exit(0);
      return;
    }
    reply = view.feedSchemeRequest("ipc", prototype);
    loop.post(step);
  };
  loop.run(step);
}
BENCHMARK_CAPTURE(Dispatch, granted_app_version, "/plugin%3Aapp%7Cversion");
BENCHMARK_CAPTURE(Dispatch, refused_window_show, "/plugin%3Awindow%7Cshow");

}  // namespace
