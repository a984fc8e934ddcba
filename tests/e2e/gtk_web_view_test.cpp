// Where a web view lies in a real window: a page that creates, moves or resizes a web view and
// asks for its place at once must get the new one, although GTK has not yet laid the view out
// there, and it must be the one GTK then gives it.

#include "platform/gtk/gtk_web_view.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <ostream>

#include "platform/gtk/gtk_platform.h"

namespace zora::platform {
void PrintTo(const PhysicalPosition& position, std::ostream* out) {
  *out << position.x << "," << position.y;
}
void PrintTo(const PhysicalSize& size, std::ostream* out) {
  *out << size.width << " x " << size.height;
}

namespace gtk {
namespace {

// Runs the toolkit's loop until `done` holds, for at most ten seconds.
bool iterateUntil(const std::function<bool()>& done) {
  const gint64 deadline = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
  while (!done()) {
    if (g_get_monotonic_time() > deadline) return false;
    gtk_main_iteration_do(FALSE);
    g_usleep(1000);
  }
  return true;
}

// The view's place and size as GTK's layout has them, in the toplevel's coordinates.
PhysicalPosition laidOut(WebView& view) {
  GtkWidget* widget = dynamic_cast<ShellWebView&>(view).widget();
  int x = -1, y = -1;
  gtk_widget_translate_coordinates(widget, gtk_widget_get_toplevel(widget), 0, 0, &x, &y);
  return {x, y};
}
PhysicalSize laidOutSize(WebView& view) {
  GtkWidget* widget = dynamic_cast<ShellWebView&>(view).widget();
  return {static_cast<std::uint32_t>(gtk_widget_get_allocated_width(widget)),
          static_cast<std::uint32_t>(gtk_widget_get_allocated_height(widget))};
}

TEST(GtkWebViewPlace, AFurtherViewIsWhereThePagePutItBeforeAndAfterTheLayoutPass) {
  auto platform = createGtkPlatform({"dav.uvarez.adida.webview-test"});
  ASSERT_TRUE(platform) << platform.error();
  const WebViewSetup setup{.startUrl = "about:blank"};
  auto window = (*platform)->createWindow(WindowSpec{}, setup, {});
  ASSERT_TRUE(window) << window.error();
  WebView& main = (*window)->webView();
  ASSERT_TRUE(iterateUntil([&] { return main.size().width > 1; })) << "the window never laid out";
  EXPECT_EQ(main.position(), laidOut(main));

  auto side = (*window)->addWebView(
      WebViewSpec{.label = "side", .x = 100, .y = 200, .width = 300, .height = 150}, setup);
  ASSERT_TRUE(side) << side.error();
  EXPECT_EQ((*side)->position(), (PhysicalPosition{100, 200})) << "asked before the layout pass";
  EXPECT_EQ((*side)->size(), (PhysicalSize{300, 150})) << "asked before the layout pass";
  ASSERT_TRUE(iterateUntil([&] { return laidOutSize(**side) == PhysicalSize{300, 150}; }));
  EXPECT_EQ((*side)->position(), (PhysicalPosition{100, 200}));
  EXPECT_EQ(laidOut(**side), (PhysicalPosition{100, 200}));

  (*side)->setPosition({30, 40});
  EXPECT_EQ((*side)->position(), (PhysicalPosition{30, 40})) << "asked before the layout pass";
  ASSERT_TRUE(iterateUntil([&] {
    return laidOut(**side) == PhysicalPosition{30, 40};
  })) << "GTK put the view elsewhere: "
      << testing::PrintToString(laidOut(**side));
  EXPECT_EQ((*side)->position(), (PhysicalPosition{30, 40}));

  // Past the window's edge a view keeps the size it was given; the window clips it.
  (*side)->setSize({2000, 20});
  EXPECT_EQ((*side)->size(), (PhysicalSize{2000, 20})) << "asked before the layout pass";
  ASSERT_TRUE(iterateUntil([&] {
    return laidOutSize(**side) == PhysicalSize{2000, 20};
  })) << "GTK gave the view "
      << testing::PrintToString(laidOutSize(**side));

  // The window's own view keeps its size when the page moves it.
  const PhysicalSize whole = main.size();
  main.setPosition({10, 10});
  EXPECT_EQ(main.size(), whole) << "asked before the layout pass";
  ASSERT_TRUE(iterateUntil([&] { return laidOut(main) == PhysicalPosition{10, 10}; }));
  EXPECT_EQ(laidOutSize(main), whole);
  EXPECT_EQ(main.size(), whole);
}

}  // namespace
}  // namespace gtk
}  // namespace zora::platform
