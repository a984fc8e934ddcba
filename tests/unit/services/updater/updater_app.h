#pragma once
// An application on the headless backend with the updater service and a main window whose page
// calls it. The event loop runs on a thread of its own, so a test calls a command and waits for
// its answer, then calls the next one in the same application.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/application.h"
#include "app/product_config.h"
#include "platform/headless/headless_platform.h"
#include "services/core/resource_registries.h"
#include "services/updater/updater_service.h"
#include "support/log.h"
#include "tests/unit/fakes/admit_all_gate.h"
#include "tests/unit/fakes/page_call.h"

namespace zora::services::updater::testing {

inline constexpr const char* kInvokeKey = "test-invoke-key-0123";
inline constexpr const char* kPageOrigin = "https://app.example";
// An executable in a bundle: installations go to /opt/zora/Zora.app, which no test installs to.
inline constexpr const char* kBundledExecutable =
    "/opt/zora/Zora.app/Contents/MacOS/ze-dodur-urirozo";
// The longest a command may take in these tests before it counts as hanging.
inline constexpr std::chrono::seconds kAnswerLimit{30};

// Keeps the records of the updater's log target as "<LEVEL> <message>".
class UpdaterRecords final : public log::Sink {
 public:
  void write(log::Level level, std::string_view target, std::string_view message) override {
    if (target != log::kUpdaterTarget) return;
    static const std::map<log::Level, std::string> kNames = {
        {log::Level::Error, "ERROR"}, {log::Level::Warn, "WARN"},   {log::Level::Info, "INFO"},
        {log::Level::Debug, "DEBUG"}, {log::Level::Trace, "TRACE"},
    };
    std::lock_guard lock(mutex_);
    records_.push_back(kNames.at(level) + " " + std::string(message));
  }
  std::vector<std::string> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(records_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> records_;
};

// Settings with these endpoints and key; plain-http endpoints are test servers, so no warning.
inline nlohmann::json updaterSettings(const std::vector<std::string>& endpoints,
                                      const std::string& pubkey = "unused") {
  return {
      {"endpoints", endpoints}, {"pubkey", pubkey}, {"dangerousInsecureTransportProtocol", true}};
}

// The "headers" argument, an array of [name, value] arrays (nested braces alone would make an
// object of them).
inline nlohmann::json headerPairs(
    std::initializer_list<std::pair<std::string, std::string>> pairs) {
  nlohmann::json array = nlohmann::json::array();
  for (const auto& [name, value] : pairs) array.push_back({name, value});
  return array;
}

class UpdaterApp {
 public:
  explicit UpdaterApp(const nlohmann::json& settings,
                      const std::filesystem::path& executable = kBundledExecutable) {
    log::uninstallSinkForTests();
    EXPECT_TRUE(log::installSink(records_));
    app::AppContext context = app::productContext();
    context.config.identity.version = "1.0.0";
    context.config.frontend.frontendUrl = std::string(kPageOrigin) + "/";
    context.config.windows.front().url = {platform::WindowUrl::Kind::External,
                                          std::string(kPageOrigin) + "/"};
    context.config.services["updater"] = settings;
    context.directories.executable = executable;
    context.commandGate = std::make_shared<zora::testing::AdmitAllGate>();
    app_ = std::make_unique<app::Application>(platform_, std::move(context), kInvokeKey,
                                              app::SetupHook{}, app::RunEventCallback{});
    auto registered = app_->registerService(makeUpdaterService());
    EXPECT_TRUE(registered) << registered.error();
    EXPECT_TRUE(app_->createWindow(app_->config().windows.front()));

    std::promise<void> running;
    loop_ =
        std::thread([this, &running] { app_->loop().run([&running] { running.set_value(); }); });
    running.get_future().wait();
  }

  ~UpdaterApp() {
    app_->loop().post([this] { app_->loop().exit(0); });
    loop_.join();
    // Stops any command still running (its requests are cancelled) before the rest goes.
    app_.reset();
    log::uninstallSinkForTests();
  }

  UpdaterApp(const UpdaterApp&) = delete;
  UpdaterApp& operator=(const UpdaterApp&) = delete;

  // The answer to one call: "ok <JSON>", "error <JSON>", or "<no answer>" after kAnswerLimit.
  std::string call(std::string_view command, const nlohmann::json& args) {
    return answerTo(zora::testing::pageCall(command, args, kInvokeKey, kPageOrigin));
  }

  // The messages sent on the page channel `channelId` so far, in send order, each fetched as the
  // page fetches it: "ok <JSON>" or "error <text>".
  std::vector<std::string> channelMessages(std::uint32_t channelId) {
    const std::string callback = "window[\"_" + std::to_string(channelId) + "\"]";
    std::vector<std::string> messages;
    for (const std::string& script : onMain([&] { return webView().evaluatedScripts(); })) {
      if (script.find(callback) == std::string::npos) continue;
      const std::string dataId = std::to_string(numberAfter(script, "\"Native-Channel-Id\": \""));
      if (!fetched_.contains(dataId)) fetched_.emplace(dataId, fetchChannelData(dataId));
      messages.push_back(fetched_.at(dataId));
    }
    return messages;
  }

  // The main web view's registry.
  std::shared_ptr<ResourceRegistry> registry() {
    return app_->resources().find(ResourceRegistries::Owner::Webview, "main");
  }

  // The updater's log records since the last call.
  std::vector<std::string> records() { return records_->take(); }

  AppHandle& handle() { return *app_; }

 private:
  template <class Fn>
  std::invoke_result_t<Fn&> onMain(Fn fn) {
    return platform::runOnMainAndWait(app_->loop(), std::move(fn)).value();
  }

  platform::headless::HeadlessWebView& webView() {
    return static_cast<platform::headless::HeadlessWindow*>(app_->window("main"))->webView();
  }

  static std::string answerText(const platform::headless::RecordedReply& reply) {
    if (!reply.response()) return "<abandoned>";
    std::string kind;
    for (const auto& [name, value] : reply.response()->headers) {
      if (name == "Native-Response") kind = value;
    }
    const auto& body = reply.response()->body;
    return kind + " " + std::string(body.begin(), body.end());
  }

  static std::uint32_t numberAfter(const std::string& text, std::string_view marker) {
    const std::size_t at = text.find(marker);
    EXPECT_NE(at, std::string::npos) << marker << " not in " << text;
    return static_cast<std::uint32_t>(std::stoul(text.substr(at + marker.size())));
  }

  std::string answerTo(platform::SchemeRequest request) {
    auto reply = onMain([&] { return webView().feedSchemeRequest("ipc", std::move(request)); });
    const auto deadline = std::chrono::steady_clock::now() + kAnswerLimit;
    while (!onMain([&] { return reply->done(); })) {
      if (std::chrono::steady_clock::now() > deadline) return "<no answer>";
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return onMain([&] { return answerText(*reply); });
  }

  std::string fetchChannelData(const std::string& dataId) {
    auto request = zora::testing::pageCall("plugin:__NATIVE_CHANNEL__|fetch", nullptr, kInvokeKey,
                                           kPageOrigin);
    request.headers.emplace_back("Native-Channel-Id", dataId);
    return answerTo(std::move(request));
  }

  std::shared_ptr<UpdaterRecords> records_ = std::make_shared<UpdaterRecords>();
  platform::headless::HeadlessPlatform platform_;
  std::unique_ptr<app::Application> app_;
  std::thread loop_;
  std::map<std::string, std::string> fetched_;  // channel data id to its answer
};

}  // namespace zora::services::updater::testing
