// Background commands at the end of a run: a long command still running on the task pool when
// the user quits or closes the last window is asked to stop, and the application waits for it
// before anything it uses goes; its late answer touches the page's reply on the main thread only.
// Run under the sanitizers too, where any use of freed memory fails the test.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "app/startup.h"
#include "platform/headless/headless_platform.h"
#include "support/log.h"
#include "tests/unit/fakes/admit_all_gate.h"
#include "tests/unit/fakes/headless_factory.h"
#include "tests/unit/fakes/page_call.h"

namespace zora::app {
namespace {

using namespace std::chrono_literals;
using platform::headless::HeadlessPlatform;
using platform::headless::HeadlessWindow;
using platform::headless::RecordedReply;

constexpr auto kPatience = 20s;
constexpr const char* kOrigin = "https://app.example";

// A service with one pool command that runs until the application asks it to stop, then still
// uses the application and answers.
class SlowService final : public ServicePlugin {
 public:
  struct Seen {
    std::promise<void> started;
    std::atomic<bool> sawStop{false};
    std::atomic<bool> finished{false};
  };

  explicit SlowService(std::shared_ptr<Seen> seen) : ServicePlugin("slow"), seen_(std::move(seen)) {
    commands_.emplace("wait", CommandSpec{CommandThread::Pool, [seen = seen_](Invocation& call) {
                                            seen->started.set_value();
                                            const auto deadline =
                                                std::chrono::steady_clock::now() + kPatience;
                                            while (!call.stop.stop_requested() &&
                                                   std::chrono::steady_clock::now() < deadline) {
                                              std::this_thread::sleep_for(1ms);
                                            }
                                            seen->sawStop = call.stop.stop_requested();
                                            call.app.emitToAll("slow://done", nullptr);
                                            call.resolver.resolve("done");
                                            seen->finished = true;
                                          }});
  }
  const CommandTable& commands() const override { return commands_; }

 private:
  std::shared_ptr<Seen> seen_;
  CommandTable commands_;
};

AppContext testContext() {
  static const std::filesystem::path home = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "zora-bg-XXXXXX").string();
    return std::filesystem::path(mkdtemp(pattern.data()));
  }();
  AppContext context = productContext();
  context.config.frontend.frontendUrl = std::string(kOrigin) + "/";
  context.commandGate = std::make_shared<testing::AdmitAllGate>();
  context.directories.home = home;
  context.directories.variables.clear();
  return context;
}

enum class Ending { Quit, CloseTheLastWindow };

struct Outcome {
  int status = -1;
  std::shared_ptr<SlowService::Seen> seen = std::make_shared<SlowService::Seen>();
  std::weak_ptr<RecordedReply> reply;
};

// Starts the product with the slow service, calls its command from the main page once the
// application is ready, and ends the run the given way while the command still runs.
Outcome runAndEndDuringTheCommand(Ending ending) {
  Outcome outcome;
  HeadlessPlatform* platform = nullptr;
  AppBuilder builder = productBuilder();
  builder.service(std::make_unique<SlowService>(outcome.seen));
  builder.onRunEvent([&](Application& app, RunEvent& event) {
    if (!std::holds_alternative<run_event::Ready>(event)) return;
    auto& window = static_cast<HeadlessWindow&>(*app.window("main"));
    // The test keeps no hold on the reply: whoever lets go of it last does so for real.
    outcome.reply = window.webView().feedSchemeRequest(
        "ipc", testing::pageCall("plugin:slow|wait", nlohmann::json::object(),
                                 app.bridge().invokeKey(), kOrigin));
    ASSERT_EQ(outcome.seen->started.get_future().wait_for(kPatience), std::future_status::ready);
    if (ending == Ending::Quit) {
      EXPECT_TRUE(platform->activate(platform::StandardItem::Quit));
    } else {
      window.requestClose();
    }
  });
  outcome.status = run(testing::headlessFactory(platform), std::move(builder), testContext);
  return outcome;
}

class BackgroundWorkTest : public ::testing::TestWithParam<Ending> {
 protected:
  void SetUp() override { log::uninstallSinkForTests(); }
};

TEST_P(BackgroundWorkTest, ACommandInFlightAtTheEndStopsBeforeTheApplicationGoes) {
  const int touchesBefore = RecordedReply::offThreadTouches();
  Outcome outcome = runAndEndDuringTheCommand(GetParam());
  EXPECT_EQ(outcome.status, 0);
  EXPECT_TRUE(outcome.seen->sawStop);
  EXPECT_TRUE(outcome.seen->finished);
  EXPECT_TRUE(outcome.reply.expired());
  EXPECT_EQ(RecordedReply::offThreadTouches(), touchesBefore);
}

INSTANTIATE_TEST_SUITE_P(Endings, BackgroundWorkTest,
                         ::testing::Values(Ending::Quit, Ending::CloseTheLastWindow),
                         [](const auto& instance) {
                           return instance.param == Ending::Quit ? "Quit" : "CloseTheLastWindow";
                         });

}  // namespace
}  // namespace zora::app
