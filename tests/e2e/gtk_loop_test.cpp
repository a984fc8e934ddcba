// The GTK backend's loop and signal boundary on a real display: posts after the end are refused
// and dropped, a worker waiting on the main thread is released when the loop ends, and a panic
// in a signal handler stops the loop without unwinding through GTK, which gets the handler's
// safe answer. Handlers go with their objects or their scope.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>

#include "platform/gtk/gtk_platform.h"
#include "platform/gtk/gtk_signal.h"

namespace zora::platform::gtk {
namespace {

using namespace std::chrono_literals;

std::unique_ptr<Platform> makePlatform() {
  auto platform = createGtkPlatform({"dav.uvarez.adida.loop-test"});
  if (!platform) throw std::runtime_error(platform.error());
  return std::move(*platform);
}

TEST(GtkLoopEnd, PostsAfterTheEndAreRefusedAndDestroyedAtOnce) {
  auto platform = makePlatform();
  EventLoop& loop = platform->loop();
  EXPECT_EQ(loop.run([&] { loop.exit(3); }), 3);
  auto held = std::make_shared<int>(0);
  EXPECT_FALSE(loop.post([held] {}));
  EXPECT_EQ(held.use_count(), 1);
}

TEST(GtkLoopEnd, AWorkerWaitingOnTheMainThreadIsReleasedWhenTheLoopEnds) {
  for (int round = 0; round < 10; ++round) {
    auto platform = makePlatform();
    EventLoop& loop = platform->loop();
    std::future<std::optional<int>> waiter;
    loop.run([&] {
      waiter =
          std::async(std::launch::async, [&] { return runOnMainAndWait(loop, [] { return 7; }); });
      loop.exit(0);
    });
    ASSERT_EQ(waiter.wait_for(10s), std::future_status::ready) << "round " << round;
    EXPECT_EQ(waiter.get(), std::nullopt);
  }
}

TEST(GtkSignals, APanicInAHandlerStopsTheLoopAndGtkGetsTheFallback) {
  auto platform = makePlatform();
  EventLoop& loop = platform->loop();
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  SignalScope signals(loop);
  signals.connect<gboolean(GtkWidget*, GdkEvent*)>(
      window, "delete-event",
      [](GtkWidget*, GdkEvent*) -> gboolean { throw std::runtime_error("handler failed"); }, TRUE);
  gboolean answer = FALSE;
  bool laterJobRan = false;
  try {
    loop.run([&] {
      GdkEvent* event = gdk_event_new(GDK_DELETE);
      g_signal_emit_by_name(window, "delete-event", event, &answer);
      gdk_event_free(event);
      loop.post([&] { laterJobRan = true; });
    });
    ADD_FAILURE() << "the loop did not throw the failure again";
  } catch (const std::runtime_error& failure) {
    EXPECT_STREQ(failure.what(), "handler failed");
  }
  EXPECT_EQ(answer, TRUE);
  EXPECT_FALSE(laterJobRan);
  gtk_widget_destroy(window);
}

TEST(GtkSignals, AHandlerGoesWithItsScopeOrItsObject) {
  auto platform = makePlatform();
  EventLoop& loop = platform->loop();
  auto captured = std::make_shared<int>(0);
  int calls = 0;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  {
    SignalScope signals(loop);
    signals.connect<void(GObject*, GParamSpec*)>(
        window, "notify::title", [&calls, captured](GObject*, GParamSpec*) { ++calls; });
    gtk_window_set_title(GTK_WINDOW(window), "one");
    EXPECT_EQ(calls, 1);
  }
  // Disconnected with its scope, and the handler freed.
  gtk_window_set_title(GTK_WINDOW(window), "two");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(captured.use_count(), 1);

  connectSignal<void(GObject*, GParamSpec*)>(window, "notify::title", loop,
                                             [captured](GObject*, GParamSpec*) {});
  EXPECT_EQ(captured.use_count(), 2);
  gtk_widget_destroy(window);  // the last reference: the object goes, and its handler with it
  EXPECT_EQ(captured.use_count(), 1);
}

}  // namespace
}  // namespace zora::platform::gtk
