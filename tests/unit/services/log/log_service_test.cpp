/*
 * Runs the log service inside a real application on the headless platform and checks where records
 * end up. Native records go through the process-wide sink that the service installs, then on to a
 * file or to the page as events. Page records come the other way, as a bridge request that ends in
 * the same kind of file line. Because the sink is shared by the whole process, the fixture removes
 * it before and after each test. File output is read back without running the event loop, while
 * page events need the loop to run before they can be seen.
 */
#include "services/log/log_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <regex>

#include "app/application.h"
#include "app/product_config.h"
#include "platform/headless/headless_platform.h"
#include "support/log.h"
#include "support/percent_encoding.h"
#include "tests/unit/fakes/admit_all_gate.h"

namespace zora::services::log {
namespace {

namespace fs = std::filesystem;

class LogServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A sink left over from another test in this process would make registering the log service
    // fail, so it is removed here as well as in TearDown.
    zora::log::uninstallSinkForTests();
    std::string pattern = (fs::temp_directory_path() / "zora-logsvc-XXXXXX").string();
    home_ = mkdtemp(pattern.data());
  }
  void TearDown() override {
    zora::log::uninstallSinkForTests();
    fs::remove_all(home_);
  }

  // Points the home folder at the temporary one and clears the variables, so the default log
  // folder is derived from home_ and not from the environment of whoever runs the tests.
  app::AppContext context() const {
    app::AppContext c = app::productContext();
    c.directories.home = home_;
    c.directories.variables.clear();
    return c;
  }

  fs::path home_;
  platform::headless::HeadlessPlatform platform_;
};

TEST_F(LogServiceTest, RoutesNativeRecordsIntoTheApplicationLogFile) {
  app::Application app(platform_, context(), "key", {}, {});
  ASSERT_TRUE(app.registerService(makeLogService({destination::AppLogFolder{}})));
  zora::log::info(zora::log::kCoreTarget, "started");
  zora::log::error(zora::log::kUpdaterTarget, "no update");

  std::ifstream file(home_ / ".local/share/dav.uvarez.adida/logs/Zoraradod.log");
  std::vector<std::string> lines;
  // Drops the timestamp, which varies from run to run: "[2024-03-09]" takes 12 characters and
  // "[07:05:01]" takes 10, so the target starts at 22. A line shorter than that would make substr
  // throw.
  for (std::string line; std::getline(file, line);) lines.push_back(line.substr(22));
  EXPECT_EQ(lines, (std::vector<std::string>{"[app::core][INFO] started",
                                             "[app::updater][ERROR] no update"}));
}

TEST_F(LogServiceTest, AnExplicitFolderAndFileName) {
  app::Application app(platform_, context(), "key", {}, {});
  // The folder "x" does not exist yet, so the service has to create it. The ".log" ending is added
  // to the given name.
  ASSERT_TRUE(app.registerService(makeLogService({destination::Folder{home_ / "x", "named"}})));
  zora::log::warn("t", "m");
  EXPECT_TRUE(fs::exists(home_ / "x/named.log"));
}

TEST_F(LogServiceTest, ASecondSinkIsRefused) {
  app::Application app(platform_, context(), "key", {}, {});
  ASSERT_TRUE(app.registerService(makeLogService({destination::Stderr{}})));
  // The first service still holds the sink, so this registration fails even though it asks for the
  // same destination.
  auto second = app.registerService(makeLogService({destination::Stderr{}}));
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(),
            "failed to initialize plugin `log`: attempted to set a logger after the logging system "
            "was already initialized");
}

// Each record reaches the page as one event, in the order the records were written, although
// the events are emitted in the background.
TEST_F(LogServiceTest, PageEventsKeepTheOrderOfTheirRecords) {
  app::Application app(platform_, context(), "key", {}, {});
  ASSERT_TRUE(app.registerService(makeLogService({destination::Page{}})));
  platform::WindowSpec spec;
  spec.url = {platform::WindowUrl::Kind::External, "https://app.example/"};
  ASSERT_TRUE(app.createWindow(spec));
  // Listening starts before the first record is written, so none of the 2000 events can come too
  // early for the page.
  ASSERT_TRUE(app.events().listen("main", "log://log", {EventTarget::Kind::Any, ""}, 1));
  constexpr int kRecords = 2000;
  for (int i = 0; i < kRecords; ++i) zora::log::info("order", "record " + std::to_string(i));

  auto& view = static_cast<platform::headless::HeadlessWindow*>(app.window("main"))->webView();
  // Picks the record number out of each script and passes over scripts that carry something else.
  const std::regex record(R"re(\[order\]\[INFO\] record (\d+)")re");
  std::vector<int> seen;
  // Starts from an empty list on each call because it walks all the scripts evaluated so far, not
  // just the new ones.
  auto collect = [&] {
    seen.clear();
    for (const std::string& script : view.evaluatedScripts()) {
      std::smatch match;
      if (std::regex_search(script, match, record)) seen.push_back(std::stoi(match[1]));
    }
    return seen.size() == kRecords;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Posts itself again instead of blocking, so the loop can deliver events between two checks. It
  // refers to itself by reference and must therefore outlive the run. Reaching the deadline only
  // ends the loop; the size check afterwards is what fails the test.
  std::function<void()> poll = [&] {
    if (collect() || std::chrono::steady_clock::now() > deadline) {
      app.loop().exit(0);
    } else {
      app.loop().post(poll);
    }
  };
  app.loop().run(poll);
  ASSERT_EQ(seen.size(), static_cast<std::size_t>(kRecords));
  EXPECT_TRUE(std::ranges::is_sorted(seen)) << "page events out of record order";
}

// The page's records arrive through "plugin:log|log" over the bridge.
class LogCommandTest : public LogServiceTest {
 protected:
  void SetUp() override {
    LogServiceTest::SetUp();
    app::AppContext c = context();
    // The gate is replaced before the application is built, so these tests exercise the command's
    // own argument checks and not the permission rules.
    c.commandGate = std::make_shared<testing::AdmitAllGate>();
    app_ = std::make_unique<app::Application>(platform_, std::move(c), "key", app::SetupHook{},
                                              app::RunEventCallback{});
    ASSERT_TRUE(app_->registerService(makeLogService({destination::Folder{home_, "page"}})));
    platform::WindowSpec spec;
    spec.url = {platform::WindowUrl::Kind::External, "https://app.example/"};
    ASSERT_TRUE(app_->createWindow(spec));
  }

  // Sends one bridge request and returns the body of the answer: "null" on success, a JSON string
  // on refusal. The path is "/plugin:log|log" with the colon and the bar percent-encoded. The
  // invoke key and origin match those the application and its window were created with.
  std::string log(const nlohmann::json& args) {
    platform::SchemeRequest request{"POST",
                                    "",
                                    "/plugin%3Alog%7Clog",
                                    {{"Content-Type", "application/json"},
                                     {"Native-Invoke-Key", "key"},
                                     {"Origin", "https://app.example"},
                                     {"Native-Callback", "1"},
                                     {"Native-Error", "2"}},
                                    {}};
    std::string body = args.dump();
    request.body.assign(body.begin(), body.end());
    auto* window = static_cast<platform::headless::HeadlessWindow*>(app_->window("main"));
    auto reply = window->webView().feedSchemeRequest("ipc", std::move(request));
    // Read straight after the request is fed, so the command must already have answered by then.
    const auto& answer = reply->response()->body;
    return {answer.begin(), answer.end()};
  }

  std::vector<std::string> fileLines() const {
    std::ifstream file(home_ / "page.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line.substr(22));
    return lines;
  }

  std::unique_ptr<app::Application> app_;
};

// A location is appended to the target as "webview:" plus its text, and a null one counts as
// absent. The file, line and key values of the second record are accepted but do not appear in the
// log line.
TEST_F(LogCommandTest, PageRecordsWithAndWithoutALocation) {
  EXPECT_EQ(log({{"level", 3}, {"message", "loaded"}, {"location", "main@app.js:10:3"}}), "null");
  EXPECT_EQ(log({{"level", 5},
                 {"message", "broke"},
                 {"file", "app.js"},
                 {"line", 10},
                 {"keyValues", {{"user", "secret-id"}}}}),
            "null");
  EXPECT_EQ(log({{"level", 1}, {"message", "trace"}, {"location", nullptr}}), "null");
  EXPECT_EQ(fileLines(),
            (std::vector<std::string>{"[webview:main@app.js:10:3][INFO] loaded",
                                      "[webview][ERROR] broke", "[webview][TRACE] trace"}));
}

TEST_F(LogCommandTest, BadArgumentsAreRefusedAndNothingIsWritten) {
  // The level is checked in two stages. 70000 does not fit in 16 bits and is refused as an
  // integer, while 0 and 6 fit but name no level, so they get the list of allowed values.
  const std::vector<std::pair<nlohmann::json, std::string>> cases = {
      {{{"level", 0}, {"message", "m"}},
       "invalid args `level` for command `log`: invalid value: 0, expected one of: 1, 2, 3, 4, 5"},
      {{{"level", 6}, {"message", "m"}},
       "invalid args `level` for command `log`: invalid value: 6, expected one of: 1, 2, 3, 4, 5"},
      {{{"level", 70000}, {"message", "m"}},
       "invalid args `level` for command `log`: invalid value: integer `70000`, expected u16"},
      {{{"level", 3}},
       "invalid args `message` for command `log`: command log missing required "
       "key message"},
      {{{"level", 3}, {"message", "m"}, {"line", -1}},
       "invalid args `line` for command `log`: invalid value: integer `-1`, expected u32"},
  };
  // Errors arrive as JSON strings, so the expected text is dumped too, which adds the quotes and
  // any escapes.
  for (const auto& [args, error] : cases) EXPECT_EQ(log(args), nlohmann::json(error).dump());
  EXPECT_TRUE(fileLines().empty());
}

}  // namespace
}  // namespace zora::services::log
