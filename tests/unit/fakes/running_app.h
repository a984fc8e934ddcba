#pragma once
// An application on the headless backend with a main window whose page calls its services. The
// event loop runs on a thread of its own, so a test calls a command and waits for its answer,
// then calls the next one in the same application; every wait has a deadline.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/application.h"
#include "platform/headless/headless_platform.h"
#include "tests/unit/fakes/page_call.h"

namespace zora::testing {

inline constexpr const char* kRunningAppKey = "test-invoke-key-0123";
inline constexpr const char* kRunningAppOrigin = "https://app.example";
// The longest a command may take in these tests before it counts as hanging.
inline constexpr std::chrono::seconds kAnswerLimit{30};

class RunningApp {
 public:
  // `context` gets the page origin as its front-end and window URL; the services are registered
  // in order, then the application runs as the product's does: its setup creates the main window.
  RunningApp(app::AppContext context, std::vector<std::unique_ptr<ServicePlugin>> services) {
    context.config.frontend.frontendUrl = std::string(kRunningAppOrigin) + "/";
    context.config.windows.front().url = {platform::WindowUrl::Kind::External,
                                          std::string(kRunningAppOrigin) + "/"};
    std::promise<void> running;
    app_ = std::make_unique<app::Application>(
        platform_, std::move(context), kRunningAppKey,
        [&running](app::Application&) -> std::expected<void, std::string> {
          running.set_value();
          return {};
        },
        app::RunEventCallback{});
    for (auto& service : services) {
      auto registered = app_->registerService(std::move(service));
      EXPECT_TRUE(registered) << registered.error();
    }
    loop_ = std::thread([this] { app_->run(); });
    running.get_future().wait();
  }

  // Ends the application as the product's does: its Exit event reaches every service and its
  // background work is stopped. Then the rest goes.
  ~RunningApp() {
    stop();
    app_.reset();
  }

  RunningApp(const RunningApp&) = delete;
  RunningApp& operator=(const RunningApp&) = delete;

  // Ends the event loop and waits until the application has finished running; idempotent.
  void stop() {
    if (!loop_.joinable()) return;
    app_->loop().post([this] { app_->loop().exit(0); });
    loop_.join();
  }

  // The answer to one call: "ok <JSON>", "error <JSON>", or "<no answer>" after kAnswerLimit.
  std::string call(std::string_view command, const nlohmann::json& args) {
    return answerTo(pageCall(command, args, kRunningAppKey, kRunningAppOrigin));
  }

  // The messages sent on the page channel `channelId` so far, in send order, each fetched as the
  // page fetches it: "ok <JSON>" or "error <text>".
  std::vector<std::string> channelMessages(std::uint32_t channelId) {
    std::vector<std::string> messages;
    for (const std::string& dataId : channelDataIds(channelId)) messages.push_back(fetched(dataId));
    return messages;
  }

  // Only the last message sent on the channel, for streams too long to fetch whole; empty when
  // there is none.
  std::string lastChannelMessage(std::uint32_t channelId) {
    const auto ids = channelDataIds(channelId);
    return ids.empty() ? std::string() : fetched(ids.back());
  }

  // Runs `fn` on the loop's thread and returns its result.
  template <class Fn>
  std::invoke_result_t<Fn&> onMain(Fn fn) {
    return platform::runOnMainAndWait(app_->loop(), std::move(fn)).value();
  }

  app::Application& application() { return *app_; }
  platform::headless::HeadlessPlatform& platform() { return platform_; }

  platform::headless::HeadlessWebView& webView() {
    return static_cast<platform::headless::HeadlessWindow*>(app_->window("main"))->webView();
  }

 private:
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

  // The data ids of the channel's messages, in send order.
  std::vector<std::string> channelDataIds(std::uint32_t channelId) {
    const std::string callback = "window[\"_" + std::to_string(channelId) + "\"]";
    std::vector<std::string> ids;
    for (const std::string& script : onMain([&] { return webView().evaluatedScripts(); })) {
      if (script.find(callback) == std::string::npos) continue;
      ids.push_back(std::to_string(numberAfter(script, "\"Native-Channel-Id\": \"")));
    }
    return ids;
  }

  std::string fetched(const std::string& dataId) {
    if (!fetched_.contains(dataId)) fetched_.emplace(dataId, fetchChannelData(dataId));
    return fetched_.at(dataId);
  }

  std::string fetchChannelData(const std::string& dataId) {
    auto request =
        pageCall("plugin:__NATIVE_CHANNEL__|fetch", nullptr, kRunningAppKey, kRunningAppOrigin);
    request.headers.emplace_back("Native-Channel-Id", dataId);
    return answerTo(std::move(request));
  }

  platform::headless::HeadlessPlatform platform_;
  std::unique_ptr<app::Application> app_;
  std::thread loop_;
  std::map<std::string, std::string> fetched_;  // channel data id to its answer
};

}  // namespace zora::testing
