/*
 * Creates the real window from an instrumented setup, then gives the harness its view and loop,
 * which exist only if creation succeeded.
 */
#include "bench/webview/bench_platform.h"

namespace zora::bench {

std::expected<std::unique_ptr<platform::Window>, std::string> BenchPlatform::createWindow(
    const platform::WindowSpec& spec, const platform::WebViewSetup& setup,
    platform::WindowCallbacks callbacks) {
  auto window = real_->createWindow(spec, harness_.instrument(setup), std::move(callbacks));
  if (window) harness_.attach((*window)->webView(), loop());
  return window;
}

}  // namespace zora::bench
