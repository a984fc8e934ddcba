// The loop's guarded boundary on the headless backend: whatever the toolkit calls in with (a
// scheme request, a page message, a navigation or load, a media request, a menu item, a window
// event), a panic there stops the loop and ends the run with status 101 and its message, and the
// toolkit gets a safe answer. Handlers are copied before they run, and the loop refuses and
// drops jobs once it has ended.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/startup.h"
#include "platform/headless/headless_platform.h"
#include "support/panic.h"

namespace zora::platform::headless {
namespace {

using namespace std::chrono_literals;

// One kind of call from the toolkit: how to arm a handler that panics, how to make the toolkit
// call it, and what the toolkit gets back.
struct Upcall {
  std::string name;
  std::function<void(WebViewSetup&, WindowCallbacks&, MenuActions&)> arm;
  std::function<std::string(HeadlessPlatform&, HeadlessWindow&)> fire;
  std::string answer;  // what the toolkit saw
};

[[noreturn]] void injected(const std::string& kind) {
  panic("injected panic in " + kind);
}

std::vector<Upcall> upcalls() {
  return {
      {"scheme request",
       [](WebViewSetup& setup, WindowCallbacks&, MenuActions&) {
         setup.schemeHandlers["ipc"] = [](const SchemeRequest&, std::shared_ptr<SchemeReply>) {
           injected("scheme request");
         };
       },
       [](HeadlessPlatform&, HeadlessWindow& window) {
         auto reply = window.webView().feedSchemeRequest("ipc", {});
         return std::string(reply->abandoned() ? "abandoned" : "answered");
       },
       "abandoned"},
      {"script message",
       [](WebViewSetup& setup, WindowCallbacks&, MenuActions&) {
         setup.onMessage = [](const std::string&) { injected("script message"); };
       },
       [](HeadlessPlatform&, HeadlessWindow& window) {
         window.webView().feedMessage("{}");
         return std::string("-");
       },
       "-"},
      {"navigation policy",
       [](WebViewSetup& setup, WindowCallbacks&, MenuActions&) {
         setup.allowNavigation = [](const std::string&) -> bool { injected("navigation policy"); };
       },
       [](HeadlessPlatform&, HeadlessWindow& window) {
         return std::string(
             window.webView().feedNavigation("https://elsewhere.example/") ? "allowed" : "refused");
       },
       "refused"},
      {"load-changed",
       [](WebViewSetup& setup, WindowCallbacks&, MenuActions&) {
         setup.onPageLoad = [](const std::string&, bool) { injected("load-changed"); };
       },
       [](HeadlessPlatform&, HeadlessWindow& window) {
         window.webView().feedPageLoad("https://app.example/", true);
         return std::string("-");
       },
       "-"},
      {"permission request",
       [](WebViewSetup& setup, WindowCallbacks&, MenuActions&) {
         setup.allowMediaCapture = [](const std::string&) -> bool {
           injected("permission request");
         };
       },
       [](HeadlessPlatform&, HeadlessWindow& window) {
         return std::string(window.webView().feedMediaRequest() ? "granted" : "denied");
       },
       "denied"},
      {"menu item",
       [](WebViewSetup&, WindowCallbacks&, MenuActions& actions) {
         actions.quit = [] { injected("menu item"); };
       },
       [](HeadlessPlatform& platform, HeadlessWindow&) {
         return std::string(platform.activate(StandardItem::Quit) ? "chosen" : "missing");
       },
       "chosen"},
      {"window signal",
       [](WebViewSetup&, WindowCallbacks& callbacks, MenuActions&) {
         callbacks.resized = [](PhysicalSize) { injected("window signal"); };
       },
       [](HeadlessPlatform&, HeadlessWindow& window) {
         window.fire(&WindowCallbacks::resized, PhysicalSize{640, 480});
         return std::string("-");
       },
       "-"},
  };
}

// Runs one loop whose first job plays the toolkit's part; returns the process status the entry
// point would give and what the toolkit saw.
struct Outcome {
  int status = 0;
  std::string stderrText;
  std::string answer;
  bool laterJobRan = false;
};

Outcome runWithUpcall(const Upcall& upcall) {
  HeadlessPlatform platform;
  WebViewSetup setup{.startUrl = "https://app.example/"};
  WindowCallbacks callbacks;
  MenuActions actions;
  upcall.arm(setup, callbacks, actions);
  EXPECT_TRUE(platform.installMenuBar(
      {{{"App", {{StandardItem::Quit, "Quit", std::nullopt, std::nullopt}}}}}, actions));
  auto window = platform.createWindow(WindowSpec{}, setup, callbacks);
  EXPECT_TRUE(window);
  auto& headless = static_cast<HeadlessWindow&>(**window);

  Outcome outcome;
  ::testing::internal::CaptureStderr();
  outcome.status = app::exitStatusOf([&] {
    return platform.loop().run([&] {
      outcome.answer = upcall.fire(platform, headless);
      // The loop stops for the failure: nothing queued after it runs.
      platform.loop().post([&] { outcome.laterJobRan = true; });
    });
  });
  outcome.stderrText = ::testing::internal::GetCapturedStderr();
  return outcome;
}

TEST(UpcallBoundary, APanicInAnyUpcallEndsTheRunWithStatus101AndItsMessage) {
  for (const Upcall& upcall : upcalls()) {
    SCOPED_TRACE(upcall.name);
    const Outcome outcome = runWithUpcall(upcall);
    EXPECT_EQ(outcome.status, kPanicExitStatus);
    EXPECT_EQ(outcome.stderrText, "injected panic in " + upcall.name + "\n");
    EXPECT_EQ(outcome.answer, upcall.answer);
    EXPECT_FALSE(outcome.laterJobRan);
  }
}

TEST(UpcallBoundary, AfterAFailureUpcallsRunNothing) {
  HeadlessPlatform platform;
  int messages = 0;
  WebViewSetup setup{.startUrl = "https://app.example/"};
  setup.onMessage = [&](const std::string& message) {
    ++messages;
    if (message == "fail") panic("first failure");
  };
  auto window = platform.createWindow(WindowSpec{}, setup, {});
  ASSERT_TRUE(window);
  auto& view = static_cast<HeadlessWindow&>(**window).webView();
  try {
    platform.loop().run([&] {
      view.feedMessage("fail");
      view.feedMessage("later");
    });
    ADD_FAILURE() << "the loop did not throw the failure again";
  } catch (const Panic& failure) {
    EXPECT_STREQ(failure.what(), "first failure");
  }
  EXPECT_EQ(messages, 1);
  // The next run starts clean.
  view.feedMessage("after the run");
  EXPECT_EQ(messages, 2);
}

TEST(UpcallBoundaryDeathTest, OutsideTheLoopAPanicEndsTheProcessWithStatus101) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  HeadlessPlatform platform;
  WebViewSetup setup{.startUrl = "https://app.example/"};
  setup.onMessage = [](const std::string&) { panic("injected outside the loop"); };
  auto window = platform.createWindow(WindowSpec{}, setup, {});
  ASSERT_TRUE(window);
  auto& view = static_cast<HeadlessWindow&>(**window).webView();
  EXPECT_EXIT(view.feedMessage("x"), ::testing::ExitedWithCode(kPanicExitStatus),
              "injected outside the loop");
}

// Counts its live copies: a handler's captures are alive exactly while a copy is.
struct Sentinel {
  static inline int live = 0;
  Sentinel() { ++live; }
  Sentinel(const Sentinel&) { ++live; }
  ~Sentinel() { --live; }
};

TEST(UpcallBoundary, AHandlerThatDestroysItsOwnWindowKeepsRunningOnItsCopy) {
  struct Case {
    const char* name;
    void (*arm)(WebViewSetup&, Window*&, int& liveAfterDestroy);
    void (*fire)(HeadlessWebView&);
  };
  const Case cases[] = {
      {"scheme request",
       [](WebViewSetup& setup, Window*& self, int& seen) {
         setup.schemeHandlers["ipc"] = [&self, &seen, sentinel = Sentinel()](
                                           const SchemeRequest&, std::shared_ptr<SchemeReply>) {
           self->destroy();
           seen = Sentinel::live;
         };
       },
       [](HeadlessWebView& view) { view.feedSchemeRequest("ipc", {}); }},
      {"script message",
       [](WebViewSetup& setup, Window*& self, int& seen) {
         setup.onMessage = [&self, &seen, sentinel = Sentinel()](const std::string&) {
           self->destroy();
           seen = Sentinel::live;
         };
       },
       [](HeadlessWebView& view) { view.feedMessage("close"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessPlatform platform;
    Window* self = nullptr;
    int liveAfterDestroy = -1;
    WebViewSetup setup{.startUrl = "https://app.example/"};
    c.arm(setup, self, liveAfterDestroy);
    auto window = platform.createWindow(WindowSpec{}, setup, {});
    ASSERT_TRUE(window);
    self = window->get();
    setup = WebViewSetup{};  // only the window holds the handler now
    c.fire(static_cast<HeadlessWindow&>(**window).webView());
    // The window dropped its handler; the running copy still holds its captures.
    EXPECT_EQ(liveAfterDestroy, 1);
    EXPECT_EQ(Sentinel::live, 0);
  }
}

TEST(HeadlessLoopEnd, PostsAfterTheEndAreRefusedAndDestroyedAtOnce) {
  HeadlessPlatform platform;
  EXPECT_EQ(platform.loop().run([&] { platform.loop().exit(0); }), 0);
  auto held = std::make_shared<int>(0);
  EXPECT_FALSE(platform.loop().post([held] {}));
  EXPECT_EQ(held.use_count(), 1);
}

TEST(HeadlessLoopEnd, AWorkerWaitingOnTheMainThreadIsReleasedWhenTheLoopEnds) {
  // The worker's job is either refused or queued and then dropped, depending on timing; in both
  // cases the worker gets nothing back instead of waiting forever.
  for (int round = 0; round < 20; ++round) {
    HeadlessPlatform platform;
    std::future<std::optional<int>> waiter;
    platform.loop().run([&] {
      waiter = std::async(std::launch::async,
                          [&] { return runOnMainAndWait(platform.loop(), [] { return 7; }); });
      platform.loop().exit(0);
    });
    ASSERT_EQ(waiter.wait_for(10s), std::future_status::ready) << "round " << round;
    EXPECT_EQ(waiter.get(), std::nullopt);
    EXPECT_EQ(runOnMainAndWait(platform.loop(), [] { return 8; }), 8);  // the main thread
  }
}

}  // namespace
}  // namespace zora::platform::headless
