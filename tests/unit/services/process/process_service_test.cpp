// The `process` service on the headless backend: the page's exit and restart commands, what
// they ask of the event loop, and how the process ends.

#include "services/process/process_service.h"

#include <gtest/gtest.h>

#include <mutex>

#include "app/application.h"
#include "app/product_config.h"
#include "platform/headless/headless_platform.h"
#include "support/log.h"
#include "support/percent_encoding.h"
#include "tests/unit/fakes/admit_all_gate.h"
#include "tests/unit/fakes/page_call.h"
#include "tests/unit/services/process/test_programs.h"

namespace zora::services::process {
namespace {

namespace fs = std::filesystem;

using nlohmann::json;
using platform::headless::RecordedReply;
using testing::TempFolder;

// The application is created with this key and origin and the simulated page calls send the same
// ones, so both sides have to change together.
constexpr const char* kKey = "test-invoke-key-0123";
constexpr const char* kOrigin = "https://app.example";

// Keeps every native record as "target level message".
class RecordingSink final : public log::Sink {
 public:
  void write(log::Level level, std::string_view target, std::string_view message) override {
    // Records may be written from a thread other than the test's, so writing and reading share
    // this mutex. The reader returns a copy, which stays valid while more records arrive.
    std::lock_guard lock(mutex_);
    records_.push_back(std::string(target) + " " + std::to_string(static_cast<int>(level)) + " " +
                       std::string(message));
  }
  std::vector<std::string> records() {
    std::lock_guard lock(mutex_);
    return records_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> records_;
};

// Tells the test of every exit request the loop raises.
class ExitWatcher final : public ServicePlugin {
 public:
  // Does not own the vector; the fixture does, and it has to outlive the application that holds
  // this plugin.
  explicit ExitWatcher(std::vector<std::optional<int>>* codes)
      : ServicePlugin("watcher"), codes_(codes) {}
  void onRunEvent(AppHandle&, RunEvent& event) override {
    // Other run events give a null pointer here and are ignored.
    if (auto* request = std::get_if<run_event::ExitRequested>(&event))
      codes_->push_back(request->code);
  }

 private:
  std::vector<std::optional<int>>* codes_;
};

// Replaces the two outside effects of the service, ending the process and logging, with recorders,
// so that a test can go on after an exit or a restart and look at what was asked for.
class ProcessServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log::uninstallSinkForTests();
    ASSERT_TRUE(log::installSink(sink_));
  }
  void TearDown() override { log::uninstallSinkForTests(); }

  // An application with the process service (ending through `ends` unless real) and a watcher.
  std::unique_ptr<app::Application> makeApp(ProcessControl control) {
    app::AppContext context = app::productContext();
    // The frontend address and the first window's address both move to kOrigin, so the page's
    // origin agrees with the one its calls claim.
    context.config.frontend.frontendUrl = std::string(kOrigin) + "/";
    context.config.windows.front().url = {platform::WindowUrl::Kind::External,
                                          std::string(kOrigin) + "/"};
    context.commandGate = std::make_shared<zora::testing::AdmitAllGate>();
    auto app = std::make_unique<app::Application>(platform_, std::move(context), kKey,
                                                  app::SetupHook{}, app::RunEventCallback{});
    // These are EXPECT checks because a fatal assertion can only be used in a function that
    // returns void.
    EXPECT_TRUE(app->registerService(makeProcessService(std::move(control))));
    EXPECT_TRUE(app->registerService(std::make_unique<ExitWatcher>(&exitCodes_)));
    return app;
  }

  // Ends through the recorder instead of ending the test.
  ProcessControl recordingControl(StartRecord record) {
    // The control hands out a reference to the record, so it is kept in the fixture and not in a
    // local. A later call replaces it for controls made earlier too, since they read the same
    // member.
    record_ = std::move(record);
    return {.record = [this]() -> const StartRecord& { return record_; },
            .end = [this](int status) { ends_.push_back(status); }};
  }

  // Needs the main window to exist. The reply comes back even if the command has not answered yet,
  // which answer() shows as "<no answer>".
  static std::shared_ptr<RecordedReply> call(app::Application& app, const std::string& command,
                                             const json& args) {
    auto* window = static_cast<platform::headless::HeadlessWindow*>(app.window("main"));
    return window->webView().feedSchemeRequest(
        "ipc", zora::testing::pageCall(command, args, kKey, kOrigin));
  }

  // Joins the response kind from the header with the body, so a success without a value reads "ok
  // null".
  static std::string answer(const std::shared_ptr<RecordedReply>& reply) {
    if (!reply->response()) return "<no answer>";
    std::string kind;
    for (const auto& [name, value] : reply->response()->headers) {
      if (name == "Native-Response") kind = value;
    }
    return kind + " " + std::string(reply->response()->body.begin(), reply->response()->body.end());
  }

  // Runs the application, making `command` once the main window exists; the run's status.
  int runCalling(app::Application& app, const std::string& command, const json& args) {
    // The application ends on its own when it honours the request; the watchdog bounds a run
    // that would otherwise never end.
    std::function<void()> watchdog;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Reposts itself on each turn of the loop until 20 seconds have passed, then records a failure
    // and forces the end. The callbacks hold references to locals of this function, which is sound
    // because run() returns before they go out of scope.
    watchdog = [&] {
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "the application did not end";
        app.terminate();
      } else {
        app.loop().post(watchdog);
      }
    };
    app.loop().post([&] {
      // Kept in the fixture so that the test can examine the answer after the run is over.
      reply_ = call(app, command, args);
      watchdog();
    });
    return app.run();
  }

  std::shared_ptr<RecordingSink> sink_ = std::make_shared<RecordingSink>();
  platform::headless::HeadlessPlatform platform_;
  std::vector<std::optional<int>> exitCodes_;
  std::vector<int> ends_;
  StartRecord record_;
  std::shared_ptr<RecordedReply> reply_;
};

TEST_F(ProcessServiceTest, ExitAsksTheLoopToEndAndTheApplicationEndsWithStatusZero) {
  // The record holds an error because an exit has no use for it.
  auto app = makeApp(recordingControl({std::unexpected("unused"), {}}));
  // The code 3 travels in the exit request, which the watcher sees, but the run itself still
  // returns 0. The end function is not called while the loop can take the request.
  EXPECT_EQ(runCalling(*app, "plugin:process|exit", {{"code", 3}}), 0);
  EXPECT_EQ(answer(reply_), "ok null");
  EXPECT_EQ(exitCodes_, (std::vector<std::optional<int>>{3}));
  EXPECT_TRUE(ends_.empty());
  EXPECT_TRUE(sink_->records().empty());
}

TEST_F(ProcessServiceTest, ExitRefusesACodeThatIsNoSigned32BitInteger) {
  auto app = makeApp(recordingControl({std::unexpected("unused"), {}}));
  // The loop is not run in this test, so the window that makes the calls has to be created by
  // hand.
  ASSERT_TRUE(app->createWindow(app->config().windows.front()));
  const std::string prefix = "invalid args `code` for command `exit`: ";
  // A null counts as a missing key. A wrong type and a number out of range get different words:
  // 2147483648 is one above the largest signed 32-bit integer, 2147483647, so it is an invalid
  // value and not an invalid type.
  const std::vector<std::pair<json, std::string>> cases = {
      {json::object(), "command exit missing required key code"},
      {{{"code", nullptr}}, "command exit missing required key code"},
      {{{"code", "3"}}, "invalid type: string \"3\", expected i32"},
      {{{"code", 3.5}}, "invalid type: floating point `3.5`, expected i32"},
      {{{"code", 2147483648LL}}, "invalid value: integer `2147483648`, expected i32"},
  };
  for (const auto& [args, reason] : cases) {
    EXPECT_EQ(answer(call(*app, "plugin:process|exit", args)),
              "error " + json(prefix + reason).dump())
        << args.dump();
  }
  EXPECT_TRUE(exitCodes_.empty());
  EXPECT_TRUE(ends_.empty());
}

TEST_F(ProcessServiceTest, ExitAfterTheLoopHasEndedEndsTheProcessWithTheCode) {
  auto app = makeApp(recordingControl({std::unexpected("unused"), {}}));
  app->loop().post([&] { app->terminate(); });
  ASSERT_EQ(app->run(), 0);

  // With the loop gone the request cannot be posted, so exitApp logs an error and ends the process
  // directly. Only on this path does the code 5 become the process status.
  exitApp(*app, 5, recordingControl({std::unexpected("unused"), {}}));
  EXPECT_EQ(ends_, std::vector<int>{5});
  EXPECT_EQ(sink_->records(),
            std::vector<std::string>{
                "app::core 1 failed to exit: the event loop has ended and takes no more requests"});

  // In this style the child starts the test program afresh and runs up to the statement, instead
  // of forking a process that may already have threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Uses the default control, which really ends the process, so it has to run in a child.
  EXPECT_EXIT(exitApp(*app, 5), ::testing::ExitedWithCode(5), "");
}

TEST_F(ProcessServiceTest, RestartPostsTheRestartCodeRelaunchesAndEndsWithStatusZero) {
  TempFolder folder;
  const fs::path macos = folder.path() / "X.app/Contents/MacOS";
  // The record names Y but the bundle's property list names Z. Only Z is created, so a report can
  // come only from following the property list.
  testing::writeFile(macos.parent_path() / "Info.plist",
                     "<plist><dict><key>CFBundleExecutable</key><string>Z</string></dict></plist>");
  testing::writeRecordingProgram(macos / "Z", folder.path() / "report");

  auto app = makeApp(recordingControl({macos / "Y", {"Y", "a", "b"}}));
  EXPECT_EQ(runCalling(*app, "plugin:process|restart", json::object()), 0);
  // The page gets no reply to a restart, unlike an exit, which answers "ok null".
  EXPECT_EQ(answer(reply_), "<no answer>");
  EXPECT_EQ(ends_, std::vector<int>{0});
  // The restart goes through the same exit request as an ordinary exit and is told apart by this
  // code, the largest signed 32-bit integer.
  EXPECT_EQ(exitCodes_, (std::vector<std::optional<int>>{2147483647}));
  // The new program runs in its own process, so its report may appear later than this line is
  // reached. Only the first three lines are compared, as the report goes on after the arguments.
  const auto lines = testing::linesOnceWritten(folder.path() / "report");
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(std::vector(lines.begin(), lines.begin() + 3),
            (std::vector<std::string>{"name Z", "arg a", "arg b"}));
  EXPECT_TRUE(sink_->records().empty());
}

TEST_F(ProcessServiceTest, RestartFailuresAreRecordedAndStillEndWithStatusZero) {
  TempFolder folder;
  struct Case {
    StartRecord record;
    std::vector<std::string> records;
  };
  const std::vector<Case> cases = {
      {{folder.path() / "gone", {"gone"}},
       {"app::process 1 failed to restart app: No such file or directory"}},
      // Behind a symbolic link: nothing is started and nothing is said.
      {{std::unexpected("behind a link"), {"Y"}}, {}},
  };
  for (const Case& c : cases) {
    // The service in this application is not used: restartApp is called directly with its own
    // control, so an empty one will do here.
    auto app = makeApp({});
    ends_.clear();
    // Each case gets a new sink, and the old one is uninstalled first, so records from the case
    // before cannot leak into the comparison.
    sink_ = std::make_shared<RecordingSink>();
    log::uninstallSinkForTests();
    ASSERT_TRUE(log::installSink(sink_));
    restartApp(*app, recordingControl(c.record));
    EXPECT_EQ(ends_, std::vector<int>{0});
    EXPECT_EQ(sink_->records(), c.records);
  }
}

TEST_F(ProcessServiceTest, TheRealRestartEndsTheProcessAndTheNewInstanceRunsOn) {
  TempFolder folder;
  const fs::path executable = folder.path() / "bin/Y";
  testing::writeRecordingProgram(executable, folder.path() / "report");
  auto app = makeApp({});
  const StartRecord record{executable, {"Y", "a", "b"}};
  // Forked, not started afresh: the child must relaunch into this test's folder.
  GTEST_FLAG_SET(death_test_style, "fast");
  // Only the record is supplied, so the default end function really ends the child with status 0.
  // The record is returned by reference and lives until the end of the test.
  EXPECT_EXIT(restartApp(*app, {.record = [&]() -> const StartRecord& { return record; }}),
              ::testing::ExitedWithCode(0), "");
  // Read by the parent after the child has gone, so the report shows that the new program got
  // through its work although the process that started it had ended.
  const auto lines = testing::linesOnceWritten(folder.path() / "report");
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(std::vector(lines.begin(), lines.begin() + 3),
            (std::vector<std::string>{"name Y", "arg a", "arg b"}));
}

}  // namespace
}  // namespace zora::services::process
