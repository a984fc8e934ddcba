#pragma once
// The GTK platform with the benchmark's harness in every web view it creates; everything else
// goes to the real platform unchanged.

#include <memory>

#include "bench/webview/harness.h"
#include "platform/platform.h"

namespace zora::bench {

class BenchPlatform final : public platform::Platform {
 public:
  BenchPlatform(std::unique_ptr<platform::Platform> real, Harness& harness)
      : real_(std::move(real)), harness_(harness) {}

  platform::EventLoop& loop() override { return real_->loop(); }
  platform::Screen& screen() override { return real_->screen(); }
  std::expected<std::unique_ptr<platform::Window>, std::string> createWindow(
      const platform::WindowSpec& spec, const platform::WebViewSetup& setup,
      platform::WindowCallbacks callbacks) override;
  platform::MenuSystem& menus() override { return real_->menus(); }

 private:
  std::unique_ptr<platform::Platform> real_;
  Harness& harness_;
};

}  // namespace zora::bench
