// The native dispatch path without a web view: a scheme request for "plugin:app|version" is
// parsed, its invoke key checked, admitted by the product's grant, run and answered as an HTTP
// response. Also the refusal path, which builds its text and answers at once, and a command
// that runs on the task pool and is answered back on the main thread; and the main-thread calls
// again with cold caches.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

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

platform::SchemeRequest request(std::string path, std::string_view body) {
  return {"POST",
          "",
          std::move(path),
          {{"Content-Type", "application/json"},
           {"Native-Invoke-Key", kKey},
           {"Origin", "https://app.example"},
           {"Native-Callback", "1234567"},
           {"Native-Error", "7654321"}},
          {body.begin(), body.end()}};
}

// One call after another, inside the running loop. A command answered at once goes straight on
// to the next call; one answered later from the task pool lets the loop run until its answer
// arrives.
void Dispatch(benchmark::State& state, std::string path, std::string_view body) {
  Fixture fixture;
  auto& view = fixture.webView();
  auto& loop = fixture.app->loop();
  const auto prototype = request(std::move(path), body);
  std::shared_ptr<platform::headless::RecordedReply> reply;
  std::function<void()> step = [&] {
    if (reply && !reply->done()) {
      loop.post(step);
      return;
    }
    while (state.KeepRunning()) {
      reply = view.feedSchemeRequest("ipc", prototype);
      if (!reply->done()) {
        loop.post(step);
        return;
      }
    }
    loop.exit(0);
  };
  loop.run(step);
}
// The same calls with the processor's caches swept before each one, as in the real program,
// where the toolkit and the web engine run between two calls and the processor may idle: what a
// call costs when nothing of its code or data is cached. Only the call itself is timed.
void DispatchCold(benchmark::State& state, std::string path, std::string_view body) {
  Fixture fixture;
  auto& view = fixture.webView();
  auto& loop = fixture.app->loop();
  const auto prototype = request(std::move(path), body);
  // Larger than the last-level cache of any machine here.
  std::vector<std::uint64_t> sweep((64u << 20) / sizeof(std::uint64_t), 1);
  loop.run([&] {
    for (auto _ : state) {
      std::uint64_t sum = 0;
      for (std::size_t i = 0; i < sweep.size(); i += 8) sum += sweep[i]++;
      benchmark::DoNotOptimize(sum);
      const auto start = std::chrono::steady_clock::now();
      auto reply = view.feedSchemeRequest("ipc", prototype);
      const auto end = std::chrono::steady_clock::now();
      if (!reply->done()) state.SkipWithError("the call was not answered at once");
      state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    loop.exit(0);
  });
}

BENCHMARK_CAPTURE(Dispatch, granted_app_version, "/plugin%3Aapp%7Cversion", "{}");
BENCHMARK_CAPTURE(DispatchCold, granted_app_version, "/plugin%3Aapp%7Cversion", "{}")
    ->UseManualTime();
BENCHMARK_CAPTURE(DispatchCold, refused_window_show, "/plugin%3Awindow%7Cshow", "{}")
    ->UseManualTime();
BENCHMARK_CAPTURE(Dispatch, refused_window_show, "/plugin%3Awindow%7Cshow", "{}");
BENCHMARK_CAPTURE(Dispatch, pool_event_emit, "/plugin%3Aevent%7Cemit", R"({"event":"bench"})");

}  // namespace
