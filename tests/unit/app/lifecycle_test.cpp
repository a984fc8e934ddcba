// The application's lifecycle on the headless backend: startup order, the setup step, the exit
// paths and their statuses, and every startup and setup failure.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/startup.h"
#include "platform/headless/headless_platform.h"
#include "support/log.h"
#include "support/panic.h"
#include "tests/unit/fakes/headless_factory.h"

namespace zora::app {
namespace {

using platform::headless::HeadlessPlatform;

// The words returned here begin the window entries of the journal, and the tests compare those
// entries as whole strings, so a changed word must be changed in the expected lists too.
std::string_view windowEventKind(run_event::WindowEvent::Kind kind) {
  using enum run_event::WindowEvent::Kind;
  // There is no default case, so a compiler that warns about unhandled enumerators can point out a
  // newly added kind.
  switch (kind) {
    case CloseRequested:
      return "close-requested";
    case Destroyed:
      return "destroyed";
    case Resized:
      return "resized";
    case Moved:
      return "moved";
    case Focused:
      return "focused";
    case Blurred:
      return "blurred";
    case ScaleFactorChanged:
      return "scale-changed";
    case ThemeChanged:
      return "theme-changed";
  }
  // Reached only by a value outside the listed kinds; it keeps the function from running off its
  // end without a result.
  return "?";
}

// Turns an event into one journal line. std::visit needs an answer for each alternative of the
// variant, so a new event type does not compile until the visitor can take it.
std::string describe(const RunEvent& event) {
  struct {
    std::string operator()(const run_event::Ready&) { return "ready"; }
    std::string operator()(const run_event::ExitRequested& e) {
      // The code is optional: requestExit(3) gives "exit-requested 3", while closing the last
      // window gives the bare "exit-requested".
      return e.code ? "exit-requested " + std::to_string(*e.code) : "exit-requested";
    }
    std::string operator()(const run_event::Exit&) { return "exit"; }
    std::string operator()(const run_event::WindowEvent& e) {
      // Only the details an event carries are added, in a fixed order: size, position, scale,
      // theme. A scale change to 2.0 that also brings a size of 1600 by 1200 reads "scale-changed
      // main 1600x1200 scale 2".
      std::string text = fmt::format("{} {}", windowEventKind(e.kind), e.label);
      if (e.size) text += fmt::format(" {}x{}", e.size->width, e.size->height);
      if (e.position) text += fmt::format(" at {},{}", e.position->x, e.position->y);
      if (e.scaleFactor) text += fmt::format(" scale {}", *e.scaleFactor);
      if (e.theme) text += *e.theme == platform::Theme::Dark ? " dark" : " light";
      return text;
    }
    std::string operator()(const run_event::Reopen& e) {
      return e.hasVisibleWindows ? "reopen visible" : "reopen hidden";
    }
    std::string operator()(const run_event::Opened&) { return "opened"; }
  } visitor;
  return std::visit(visitor, event);
}

// A service that records what it hears and lets a test act on each event.
class ProbeService final : public ServicePlugin {
 public:
  using Reaction = std::function<void(AppHandle&, RunEvent&)>;
  // The journal is borrowed and must outlive the service; null means nothing is recorded. An empty
  // reaction is skipped, and an initError, when given, makes initialize fail with that text.
  ProbeService(std::string name, std::vector<std::string>* journal, Reaction react = {},
               std::optional<std::string> initError = {})
      : ServicePlugin(std::move(name)),
        journal_(journal),
        react_(std::move(react)),
        initError_(std::move(initError)) {}

  // The attempt is recorded before the result is decided, so a service set to fail still leaves
  // its "init" entry when it has a journal.
  std::expected<void, std::string> initialize(AppHandle&, const nlohmann::json&) override {
    record("init " + name());
    if (initError_) return std::unexpected(*initError_);
    return {};
  }
  // Recording comes first, so an event stands in the journal ahead of whatever its reaction sets
  // off: "ready" comes before the "close-requested main" that a reaction to it causes.
  void onRunEvent(AppHandle& app, RunEvent& event) override {
    record(describe(event));
    if (react_) react_(app, event);
  }

 private:
  void record(std::string entry) {
    if (journal_) journal_->push_back(std::move(entry));
  }
  std::vector<std::string>* journal_;
  Reaction react_;
  std::optional<std::string> initError_;
};

// The product's context with a home of its own, so the log file lands in a temporary folder.
AppContext testContext() {
  // Static, so the folder is made once per process and later calls return the same path; the log
  // file test depends on this to find what the run wrote. mkdtemp replaces the XXXXXX in place,
  // which is why the pattern is a writable string.
  static const std::filesystem::path home = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "zora-home-XXXXXX").string();
    return std::filesystem::path(mkdtemp(pattern.data()));
  }();
  AppContext context = productContext();
  context.directories.home = home;
  // Drops the variables that came with the product's context, so they can't influence where things
  // land; the log file test expects its file at a fixed path below the home folder.
  context.directories.variables.clear();
  return context;
}

// Each application installs its log router as the process-wide sink; every test starts afresh.
class AppTest : public ::testing::Test {
 protected:
  void SetUp() override { log::uninstallSinkForTests(); }
};

using StartupTest = AppTest;
using LifecycleTest = AppTest;
using StartupFailureTest = AppTest;

// A reaction is called for every event the probe hears, so tests use this to act once, when the
// application is up.
bool isReady(const RunEvent& e) {
  return std::holds_alternative<run_event::Ready>(e);
}

struct Harness {
  // Filled in through the factory, so it is set by the time a reaction runs. The factory hands
  // ownership of the platform to the run, so use this pointer only from inside a reaction, not
  // after run returns.
  HeadlessPlatform* platform = nullptr;
  std::vector<std::string> journal;

  // Runs the product's startup with one probe service queued after the product's own.
  int run(ProbeService::Reaction react, AppBuilder builder = productBuilder()) {
    // The probe holds a pointer to this harness's journal, so the harness has to stay alive for
    // the whole run. Whatever the given builder already queued is registered ahead of the probe.
    builder.service(std::make_unique<ProbeService>("probe", &journal, std::move(react)));
    return app::run(testing::headlessFactory(platform), std::move(builder), testContext);
  }
};

// Keeps the application's own order, which is what the registration tests compare.
std::vector<std::string> serviceNames(const Application& app) {
  std::vector<std::string> names;
  for (const auto& service : app.services()) names.push_back(service->name());
  return names;
}

// Takes the list of services twice: inside the setup callback, before the updater is added, and
// again at ready. The second list must be the first with "updater" at its end, which also shows
// that the probe was registered before setup ran.
TEST_F(StartupTest, RegistersCoreServicesThenTheQueuedOnesAndTheUpdaterAtSetup) {
  Harness h;
  std::vector<std::string> atBuild, atReady;
  bool windowExistedAtSetupHook = false;
  AppBuilder builder = productBuilder();
  // Wrap the product's setup callback to look at the application around it.
  builder.setup([&](Application& app) {
    atBuild = serviceNames(app);
    windowExistedAtSetupHook = app.window("main") != nullptr;
    // The result of the registration is the result of the callback, so a refused registration
    // would count as a setup failure.
    return app.registerService(std::make_unique<ServicePlugin>("updater"));
  });
  int status = h.run(
      [&](AppHandle& handle, RunEvent& e) {
        if (!isReady(e)) return;
        // The handle given to services is the Application itself, which is what makes this
        // downcast valid; the other tests rely on it too.
        atReady = serviceNames(static_cast<Application&>(handle));
        handle.terminate();
      },
      std::move(builder));
  EXPECT_EQ(status, 0);
  const std::vector<std::string> expected = {"path",      "event", "window", "webview", "app",
                                             "resources", "image", "menu",   "tray",    "process",
                                             "log",       "shell", "probe"};
  EXPECT_EQ(atBuild, expected);
  EXPECT_TRUE(windowExistedAtSetupHook);
  auto withUpdater = expected;
  withUpdater.push_back("updater");
  EXPECT_EQ(atReady, withUpdater);
}

// Title, size, address and service names are copied out at ready, while the window exists, and
// compared only after the run has ended.
TEST_F(StartupTest, ProductSetupRegistersTheUpdaterAfterTheMainWindow) {
  Harness h;
  std::vector<std::string> services;
  std::string title, url;
  platform::LogicalSize size;
  int status = h.run([&](AppHandle& handle, RunEvent& e) {
    if (!isReady(e)) return;
    auto& app = static_cast<Application&>(handle);
    services = serviceNames(app);
    platform::Window* main = app.window("main");
    ASSERT_NE(main, nullptr);
    title = main->title();
    size = main->innerSize();
    url = main->webView().url();
    handle.terminate();
  });
  EXPECT_EQ(status, 0);
  // Guards the back() below, which is undefined on an empty vector.
  ASSERT_FALSE(services.empty());
  EXPECT_EQ(services.back(), "updater");
  EXPECT_EQ(title, "Zoraradod");
  EXPECT_EQ(size, (platform::LogicalSize{1440, 900}));
  EXPECT_EQ(url, productConfig().frontend.frontendUrl);
}

TEST_F(StartupTest, TheStartIsRecordedInTheLogFile) {
  Harness h;
  h.run([](AppHandle& handle, RunEvent& e) {
    if (isReady(e)) handle.terminate();
  });
  // Calling testContext again gives the same home folder as the run used, so this path leads to
  // the file that run wrote.
  const auto file =
      *testContext().directories.home / ".local/share/dav.uvarez.adida/logs/Zoraradod.log";
  std::ifstream in(file);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  // The search text begins in the middle of the line, at the bracket before the target, so
  // whatever the log puts ahead of that is not compared.
  EXPECT_NE(text.find("][app::core][INFO] Zoraradod 1.0.0 started\n"), std::string::npos) << text;
}

// Closing goes through the whole chain: the request, the window's destruction, an exit request
// without a code because no caller gave one, then the exit.
TEST_F(LifecycleTest, ClosingTheLastWindowEndsWithStatusZero) {
  Harness h;
  int status = h.run([](AppHandle& handle, RunEvent& e) {
    if (isReady(e)) static_cast<Application&>(handle).window("main")->requestClose();
  });
  EXPECT_EQ(status, 0);
  const std::vector<std::string> tail = {"ready", "close-requested main", "destroyed main",
                                         "exit-requested", "exit"};
  // Only the last entries are compared, so "init probe" and anything else before them doesn't
  // matter. The size check must come first: with fewer than five entries, end() minus five would
  // point before the beginning.
  ASSERT_GE(h.journal.size(), tail.size());
  EXPECT_EQ(std::vector(h.journal.end() - tail.size(), h.journal.end()), tail);
}

// Fires the window's callbacks by hand and checks the event each one becomes. The single
// focusChanged callback turns into two kinds, "focused" for true and "blurred" for false, and a
// scale change carries the new size along with the factor.
TEST_F(LifecycleTest, WindowChangesReachTheServicesWithWhatChanged) {
  using platform::WindowCallbacks;
  Harness h;
  int status = h.run([](AppHandle& handle, RunEvent& e) {
    if (!isReady(e)) return;
    auto& app = static_cast<Application&>(handle);
    auto& window = static_cast<platform::headless::HeadlessWindow&>(*app.window("main"));
    window.fire(&WindowCallbacks::resized, platform::PhysicalSize{800, 600});
    window.fire(&WindowCallbacks::moved, platform::PhysicalPosition{3, -4});
    window.fire(&WindowCallbacks::focusChanged, true);
    window.fire(&WindowCallbacks::focusChanged, false);
    window.fire(&WindowCallbacks::scaleFactorChanged, 2.0, platform::PhysicalSize{1600, 1200});
    window.fire(&WindowCallbacks::themeChanged, platform::Theme::Dark);
    app.loop().post([&app] { app.terminate(); });  // after the window's reports
  });
  EXPECT_EQ(status, 0);
  const std::vector<std::string> tail = {"resized main 800x600",
                                         "moved main at 3,-4",
                                         "focused main",
                                         "blurred main",
                                         "scale-changed main 1600x1200 scale 2",
                                         "theme-changed main dark",
                                         "exit"};
  ASSERT_GE(h.journal.size(), tail.size());
  EXPECT_EQ(std::vector(h.journal.end() - tail.size(), h.journal.end()), tail);
}

// The reaction answers the close request by setting prevented on the event, which it can do
// because events are passed by non-const reference. Whether the window survived can only be seen
// once that handling is over, hence the posted task.
TEST_F(LifecycleTest, AHeldCloseRequestKeepsTheWindow) {
  Harness h;
  bool stillOpen = false;
  int status = h.run([&](AppHandle& handle, RunEvent& e) {
    auto& app = static_cast<Application&>(handle);
    if (isReady(e)) app.window("main")->requestClose();
    if (auto* w = std::get_if<run_event::WindowEvent>(&e)) {
      w->prevented = true;
      // Look once the close request has been handled, then end the run.
      app.loop().post([&] {
        stillOpen = app.window("main") != nullptr;
        app.terminate();
      });
    }
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(stillOpen);
}

// The requested code travels in the event only: asking for 3 records "exit-requested 3", yet the
// run still returns 0.
TEST_F(LifecycleTest, ExitRequestWithACodeEndsWithStatusZeroAndReportsTheCode) {
  Harness h;
  int status = h.run([](AppHandle& handle, RunEvent& e) {
    if (isReady(e)) {
      EXPECT_TRUE(handle.requestExit(3));
    }
  });
  EXPECT_EQ(status, 0);
  const std::vector<std::string> tail = {"ready", "exit-requested 3", "exit"};
  EXPECT_EQ(std::vector(h.journal.end() - tail.size(), h.journal.end()), tail);
}

TEST_F(LifecycleTest, ExitRequestFromAnotherThread) {
  Harness h;
  std::thread requester;
  int status = h.run([&](AppHandle& handle, RunEvent& e) {
    if (isReady(e)) requester = std::thread([&handle] { handle.requestExit(7); });
  });
  // The thread has to be joined before it leaves scope, since destroying a joinable std::thread
  // ends the process. Joining after the run keeps the main thread free to handle the request.
  requester.join();
  EXPECT_EQ(status, 0);
  EXPECT_NE(std::ranges::find(h.journal, "exit-requested 7"), h.journal.end());
}

// The request with code 1 raises the count to 1 and is prevented; the one with code 2, made from
// inside that handler, raises it to 2 and goes through. Without the count each request would be
// held and replaced by another, and the run would not end.
TEST_F(LifecycleTest, APreventedExitRequestKeepsRunning) {
  Harness h;
  int requests = 0;
  int status = h.run([&](AppHandle& handle, RunEvent& e) {
    if (isReady(e)) handle.requestExit(1);
    if (auto* request = std::get_if<run_event::ExitRequested>(&e)) {
      if (++requests == 1) {
        request->prevented = true;
        handle.requestExit(2);  // the loop is still there to take it
      }
    }
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(requests, 2);
}

TEST_F(LifecycleTest, TerminateSkipsTheExitRequestButDeliversExit) {
  Harness h;
  int status = h.run([](AppHandle& handle, RunEvent& e) {
    if (isReady(e)) handle.terminate();
  });
  EXPECT_EQ(status, 0);
  // The prefix matches an exit request with or without a code, so neither form may appear.
  EXPECT_EQ(std::ranges::count_if(h.journal, [](auto& s) { return s.starts_with("exit-req"); }), 0);
  EXPECT_EQ(h.journal.back(), "exit");
}

// Choosing Quit behaves like terminate: services hear the exit but get no exit request, so they
// have no chance to prevent it there.
TEST_F(LifecycleTest, QuitFromTheMenuEndsWithoutAnExitRequest) {
  Harness h;
  bool quitFound = false;
  int status = h.run([&](AppHandle& handle, RunEvent& e) {
    if (!isReady(e)) return;
    quitFound = h.platform->activate(platform::StandardItem::Quit);
    if (!quitFound) handle.terminate();  // ends the run all the same
  });
  EXPECT_TRUE(quitFound);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(std::ranges::count_if(h.journal, [](auto& s) { return s.starts_with("exit-req"); }), 0);
  EXPECT_EQ(h.journal.back(), "exit");
}

// The exit event is delivered once the loop has ended, so a request made from its handler has
// nothing left to take it and returns false.
TEST_F(LifecycleTest, ExitRequestAfterTheLoopEndedIsRefused) {
  Harness h;
  AppHandle* handle = nullptr;
  h.run([&](AppHandle& app, RunEvent& e) {
    handle = &app;
    if (isReady(e)) app.terminate();
    if (std::holds_alternative<run_event::Exit>(e)) {
      EXPECT_FALSE(app.requestExit(4));
    }
  });
  // The pointer is only compared with null here; it must not be followed, because the run that
  // supplied the application is over.
  EXPECT_NE(handle, nullptr);
}

// With the main window open, reopen answers true and reports "reopen visible", and the list of
// labels still holds just "main".
TEST_F(LifecycleTest, ReopenReportsVisibilityAndCreatesNoWindow) {
  Harness h;
  bool answer = false;
  std::vector<std::string> labels;
  h.run([&](AppHandle& handle, RunEvent& e) {
    if (!isReady(e)) return;
    auto& app = static_cast<Application&>(handle);
    answer = app.reopen();
    labels = app.windowLabels();
    app.terminate();
  });
  EXPECT_TRUE(answer);
  EXPECT_EQ(labels, std::vector<std::string>{"main"});
  EXPECT_NE(std::ranges::find(h.journal, "reopen visible"), h.journal.end());
}

TEST_F(LifecycleTest, DuplicateWindowLabelIsRefused) {
  Harness h;
  std::string error;
  h.run([&](AppHandle& handle, RunEvent& e) {
    if (!isReady(e)) return;
    auto& app = static_cast<Application&>(handle);
    // The first configured window is the main one, already open at ready, so creating it again
    // must fail. error() may be read only from a failed result.
    error = app.createWindow(app.config().windows.front()).error();
    app.terminate();
  });
  EXPECT_EQ(error, "a webview with label `main` already exists");
}

// Failures: each is checked once in-process (what happened before the end) and once as the
// process status and message the user sees.

AppBuilder builderWithBrokenService() {
  // Starts from the product's builder, so the product's own services are queued ahead of the
  // broken one. Its null journal means it records nothing.
  AppBuilder builder = productBuilder();
  builder.service(
      std::make_unique<ProbeService>("broken", nullptr, ProbeService::Reaction{}, "cannot start"));
  return builder;
}

// Services are initialised inside build, before any window is made, so the failure comes back as
// an ordinary error value and the platform's count stays at 0.
TEST_F(StartupFailureTest, AServiceThatFailsToInitialiseStopsTheBuildBeforeAnyWindow) {
  HeadlessPlatform platform;
  auto app = builderWithBrokenService().build(platform, testContext());
  ASSERT_FALSE(app);
  EXPECT_EQ(app.error(), "failed to initialize plugin `broken`: cannot start");
  EXPECT_EQ(platform.windowsCreated(), 0);
}

// Uses a bare builder, so the product's services and setup play no part and the hook's error is
// the only failure.
AppBuilder failingSetup() {
  AppBuilder builder;
  builder.setup([](Application&) -> std::expected<void, std::string> {
    return std::unexpected("menu bar refused");
  });
  return builder;
}

// Build succeeds here because the setup hook belongs to run, which makes the main window first.
// In-process the failure is a Panic exception; runProduct below shows it as an exit status.
TEST_F(StartupFailureTest, ASetupFailurePanicsAfterTheMainWindowWasCreated) {
  HeadlessPlatform platform;
  auto app = failingSetup().build(platform, testContext());
  ASSERT_TRUE(app);
  EXPECT_THROW((*app)->run(), Panic);
  EXPECT_EQ(platform.windowsCreated(), 1);
}

// exitStatusOf turns a panic that leaves the run into the status a real process would end with.
// The builder is moved from inside the lambda, so that lambda can do its work only once.
int runProduct(AppBuilder builder, ContextFactory context = testContext) {
  return exitStatusOf([&] {
    HeadlessPlatform* platform = nullptr;
    return run(testing::headlessFactory(platform), std::move(builder), context);
  });
}

class StartupDeathTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // The threadsafe style starts the test binary afresh for the child instead of carrying on from
    // a plain fork, which matters because a run starts threads of its own. Statics such as the
    // temporary home are therefore made anew in the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }
};

TEST_F(StartupDeathTest, ServiceInitialisationFailureEndsWith101) {
  // std::exit passes the returned status on as the child's own. The expected text is a regular
  // expression looked for in the child's error output, so it need not cover the whole output.
  EXPECT_EXIT(std::exit(runProduct(builderWithBrokenService())), ::testing::ExitedWithCode(101),
              "error while running the application: failed to initialize plugin `broken`: "
              "cannot start");
}

TEST_F(StartupDeathTest, SetupHookFailureEndsWith101AfterTheWindowExists) {
  EXPECT_EXIT(std::exit(runProduct(failingSetup())), ::testing::ExitedWithCode(101),
              "Failed to setup app: error encountered during setup hook: menu bar refused");
}

TEST_F(StartupDeathTest, WindowCreationFailureEndsWith101) {
  // Only the first window's address is changed, to a data URL, so the context itself is built
  // normally and the failure appears when setup creates the window.
  auto context = [] {
    AppContext c = testContext();
    c.config.windows.front().url = {platform::WindowUrl::Kind::External, "data:text/html,x"};
    return c;
  };
  EXPECT_EXIT(std::exit(runProduct(AppBuilder{}, context)), ::testing::ExitedWithCode(101),
              "Failed to setup app: data URLs are not supported without the `webview-data-url` "
              "feature.");
}

TEST_F(StartupDeathTest, APanicInALoopCallbackEndsWith101) {
  auto panicking = [] {
    AppBuilder builder;
    builder.service(std::make_unique<ProbeService>("panicky", nullptr, [](AppHandle&, RunEvent& e) {
      // Thrown while the ready event is being delivered, so the panic has to travel out through
      // the event handling before it becomes status 101.
      if (isReady(e)) panic("callback gave up");
    }));
    return builder;
  };
  EXPECT_EXIT(std::exit(runProduct(panicking())), ::testing::ExitedWithCode(101),
              "callback gave up");
}

TEST_F(StartupDeathTest, AContextThatPanicsEndsWith101) {
  // The return type is spelled out because the body returns no value; otherwise it would be
  // deduced as void and the lambda would not fit ContextFactory.
  auto context = []() -> AppContext { panic("no configuration"); };
  EXPECT_EXIT(std::exit(runProduct(productBuilder(), context)), ::testing::ExitedWithCode(101),
              "creating the generated application context panicked: no configuration");
}

// An owner's setting that does not parse stops the start before any window, naming it; it never
// reaches the running application (where a web-app URL that is not a URL would make every page
// remote).
TEST_F(StartupDeathTest, AMalformedOwnerSettingEndsWith101) {
  auto context = [] {
    AppConfig config = productConfig();
    // The address has a host and a path but no scheme, so it does not parse. The expected message
    // stops after "is not a URL: " and leaves the parser's own reason open.
    config.frontend.frontendUrl = "app.example/";
    return contextFor(std::move(config));
  };
  EXPECT_EXIT(std::exit(runProduct(productBuilder(), context)), ::testing::ExitedWithCode(101),
              "creating the generated application context panicked: the web-app URL "
              "`app.example/` is not a URL: ");
}

// The address is spoiled after the context was built, so the check made while building it has
// already passed. The constructor must therefore check again and panic.
TEST_F(StartupFailureTest, AnApplicationRefusesAFrontEndUrlThatIsNotAUrl) {
  HeadlessPlatform platform;
  AppContext context = testContext();
  context.config.frontend.frontendUrl = "app.example/";
  EXPECT_THROW(Application(platform, std::move(context), "key", {}, {}), Panic);
}

TEST_F(StartupDeathTest, NoHomeFolderFailsTheLogServiceAndEndsWith101) {
  auto homeless = [] {
    AppContext c = testContext();
    // With the variables already cleared by testContext, removing the home folder leaves the log
    // service no place for its file, and its initialisation fails with "unknown path".
    c.directories.home.reset();
    return c;
  };
  EXPECT_EXIT(std::exit(runProduct(productBuilder(), homeless)), ::testing::ExitedWithCode(101),
              "error while running the application: failed to initialize plugin `log`: unknown "
              "path");
}

TEST_F(StartupDeathTest, NoEventLoopEndsWith101) {
  auto noLoop = [] {
    return exitStatusOf([] {
      return run(
          [](const platform::DesktopIdentity&) {
            // The factory's error replaces the platform altogether, so the run ends with that
            // message before there is a loop to start.
            return std::expected<std::unique_ptr<platform::Platform>, std::string>(
                std::unexpected("cannot open a display"));
          },
          productBuilder());
    });
  };
  EXPECT_EXIT(std::exit(noLoop()), ::testing::ExitedWithCode(101),
              "error while running the application: cannot open a display");
}

// The thread's id is noted inside the context factory and compared with the test's own after the
// run. The buffer of 16 holds the 15 characters of the name and the closing null.
TEST_F(StartupTest, ContextIsBuiltOnItsOwnThread) {
  std::thread::id builtOn;
  auto context = [&] {
    builtOn = std::this_thread::get_id();
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    EXPECT_STREQ(name, "context-creatio");  // the system keeps 15 characters
    return testContext();
  };
  AppBuilder builder;
  builder.setup([](Application& app) -> std::expected<void, std::string> {
    // Ends the run from the setup step itself, since this bare builder has no probe service to do
    // it at ready; the status is still 0.
    app.terminate();
    return {};
  });
  EXPECT_EQ(runProduct(std::move(builder), context), 0);
  EXPECT_NE(builtOn, std::this_thread::get_id());
}

}  // namespace
}  // namespace zora::app
