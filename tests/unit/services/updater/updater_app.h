#pragma once
// An application on the headless backend with the updater service and a main window whose page
// calls it, and the updater's log records.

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
#include "tests/unit/fakes/running_app.h"

namespace zora::services::updater::testing {

// An executable in a bundle: installations go to /opt/zora/Zora.app, which no test installs to.
inline constexpr const char* kBundledExecutable =
    "/opt/zora/Zora.app/Contents/MacOS/ze-dodur-urirozo";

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
    context.config.services["updater"] = settings;
    context.directories.executable = executable;
    context.commandGate = std::make_shared<zora::testing::AdmitAllGate>();
    std::vector<std::unique_ptr<ServicePlugin>> services;
    services.push_back(makeUpdaterService());
    app_ = std::make_unique<zora::testing::RunningApp>(std::move(context), std::move(services));
  }

  ~UpdaterApp() {
    // Stops any command still running (its requests are cancelled) before the rest goes.
    app_.reset();
    log::uninstallSinkForTests();
  }

  UpdaterApp(const UpdaterApp&) = delete;
  UpdaterApp& operator=(const UpdaterApp&) = delete;

  // The answer to one call: "ok <JSON>", "error <JSON>", or "<no answer>" after kAnswerLimit.
  std::string call(std::string_view command, const nlohmann::json& args) {
    return app_->call(command, args);
  }

  // The messages sent on the page channel `channelId` so far, in send order.
  std::vector<std::string> channelMessages(std::uint32_t channelId) {
    return app_->channelMessages(channelId);
  }

  // The main web view's registry.
  std::shared_ptr<ResourceRegistry> registry() {
    return app_->application().resources().find(ResourceRegistries::Owner::Webview, "main");
  }

  // The updater's log records since the last call.
  std::vector<std::string> records() { return records_->take(); }

  AppHandle& handle() { return app_->application(); }

 private:
  std::shared_ptr<UpdaterRecords> records_ = std::make_shared<UpdaterRecords>();
  std::unique_ptr<zora::testing::RunningApp> app_;
};

}  // namespace zora::services::updater::testing
