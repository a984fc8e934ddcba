#pragma once
// The core services on the headless backend, running on a thread of their own: calls fed to a
// web view's "ipc" scheme as its page makes them, answers and evaluated scripts read as the page
// would see them.

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "app/application.h"
#include "app/product_config.h"
#include "platform/headless/headless_platform.h"
#include "services/core/core_services.h"
#include "services/core/resource_registries.h"
#include "support/log.h"
#include "tests/unit/fakes/admit_all_gate.h"
#include "tests/unit/fakes/page_call.h"

namespace zora::services::core::coretest {

using nlohmann::json;
using platform::headless::HeadlessWebView;
using platform::headless::HeadlessWindow;
using platform::headless::RecordedReply;
using Owner = ResourceRegistries::Owner;

inline constexpr const char* kKey = "core-services-key-01";
inline constexpr const char* kOrigin = "https://app.example";
inline constexpr auto kPatience = std::chrono::seconds(20);

// A temporary home for the run's base directories.
inline std::filesystem::path testHome() {
  static const std::filesystem::path home = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "zora-core-XXXXXX").string();
    return std::filesystem::path(mkdtemp(pattern.data()));
  }();
  return home;
}

class CoreServicesTest : public ::testing::Test {
 protected:
  template <class Fn>
  auto onMain(Fn fn) {
    return platform::runOnMainAndWait(app_->loop(), std::move(fn));
  }

  // The application runs on a thread of its own; the test acts on it through main-thread jobs.
  void SetUp() override {
    log::uninstallSinkForTests();
    app::AppContext context = app::productContext();
    context.config.frontend.frontendUrl = std::string(kOrigin) + "/";
    context.commandGate = std::make_shared<zora::testing::AdmitAllGate>();
    context.directories.home = testHome();
    context.directories.variables.clear();
    context.directories.userDirsFile.clear();
    app_ = std::make_unique<app::Application>(platform_, std::move(context), kKey, app::SetupHook{},
                                              app::RunEventCallback{});
    for (auto& service : makeCoreServices()) ASSERT_TRUE(app_->registerService(std::move(service)));
    std::promise<void> ready;
    auto readyFuture = ready.get_future();
    app_->loop().post([&ready] { ready.set_value(); });  // runs after the setup step
    ended_ = std::async(std::launch::async, [this] { return app_->run(); });
    ASSERT_EQ(readyFuture.wait_for(kPatience), std::future_status::ready);
  }

  void TearDown() override {
    if (!ended_.valid()) return;  // the test saw the application end
    onMain([this] { app_->terminate(); });
    ASSERT_EQ(ended_.wait_for(kPatience), std::future_status::ready);
  }

  // Main thread only; null once the web view is gone.
  HeadlessWebView* webView(const std::string& label = "main") {
    return static_cast<HeadlessWebView*>(app_->webview(label));
  }

  // Calls a command as the page of `label` does and waits for its answer: "ok <json>" or
  // "error <json>".
  std::string call(std::string_view command, const json& args, const std::string& label = "main") {
    return callWithBody(command, args.dump(), label);
  }

  // The same with the arguments as the page wrote them, members in its order.
  std::string callInPageOrder(std::string_view command, const nlohmann::ordered_json& args) {
    return callWithBody(command, args.dump(), "main");
  }

  std::string callWithBody(std::string_view command, const std::string& body,
                           const std::string& label) {
    auto request = zora::testing::pageCall(command, json::object(), kKey, kOrigin);
    request.body.assign(body.begin(), body.end());
    auto reply = onMain([&] {
      HeadlessWebView* view = webView(label);
      return view ? view->feedSchemeRequest("ipc", request) : nullptr;
    });
    if (!reply || !*reply) return "<no web view>";
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!onMain([&] { return (*reply)->done(); }).value_or(true)) {
      if (std::chrono::steady_clock::now() > deadline) return "<timed out>";
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const auto& response = (*reply)->response();
    if (!response) return "<abandoned>";
    std::string kind = "?";
    for (const auto& [name, value] : response->headers) {
      if (name == "Native-Response") kind = value;
    }
    return kind + " " + std::string(response->body.begin(), response->body.end());
  }

  static std::string error(std::string_view text) { return "error " + json(text).dump(); }

  std::vector<std::string> scripts(const std::string& label = "main") {
    return onMain([&] {
             HeadlessWebView* view = webView(label);
             return view ? view->evaluatedScripts() : std::vector<std::string>{};
           })
        .value_or(std::vector<std::string>{});
  }

  std::string lastScript(const std::string& label = "main") {
    auto all = scripts(label);
    return all.empty() ? "<none>" : all.back();
  }

  // Whether some script evaluated in the page contains `text`.
  bool pageGot(std::string_view text, const std::string& label = "main") {
    auto all = scripts(label);
    return std::ranges::any_of(all, [&](const std::string& s) { return s.contains(text); });
  }

  std::shared_ptr<ResourceRegistry> registry(Owner owner, const std::string& label = "main") {
    return app_->resources().find(owner, label);
  }

  platform::headless::HeadlessPlatform platform_;
  std::unique_ptr<app::Application> app_;
  std::future<int> ended_;
};

inline std::uint64_t number(const std::string& answer) {
  return json::parse(answer.substr(answer.find(' ') + 1)).get<std::uint64_t>();
}

// A second window, "second", beside the main one.
class AppearanceTest : public CoreServicesTest {
 protected:
  void SetUp() override {
    CoreServicesTest::SetUp();
    platform::WindowSpec spec;
    spec.label = "second";
    spec.url = {platform::WindowUrl::Kind::External, std::string(kOrigin) + "/second"};
    ASSERT_TRUE(onMain([&] { return app_->createWindow(spec).has_value(); }).value_or(false));
  }

  // What `read` gives for each window, in label order.
  template <class Fn>
  auto onEveryWindow(Fn read) {
    using Values = std::vector<decltype(read(std::declval<HeadlessWindow&>()))>;
    return onMain([&] {
             Values values;
             for (const std::string& label : app_->windowLabels()) {
               values.push_back(read(static_cast<HeadlessWindow&>(*app_->window(label))));
             }
             return values;
           })
        .value_or(Values{});
  }
};

}  // namespace zora::services::core::coretest
