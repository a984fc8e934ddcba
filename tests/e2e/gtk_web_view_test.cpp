// Where a web view lies in a real window: a page that creates or moves a further web view and
// asks for its position at once must get the new place, although GTK has not yet laid the view
// out there, and the place must be the one GTK then gives it.

#include "platform/gtk/gtk_web_view.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <functional>
#include <ostream>

#include "platform/gtk/gtk_platform.h"

namespace zora::platform {
void PrintTo(const PhysicalPosition& position, std::ostream* out) {
  *out << position.x << "," << position.y;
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

// The view's place as GTK's layout has it, in the toplevel's coordinates.
PhysicalPosition laidOut(WebView& view) {
  GtkWidget* widget = dynamic_cast<ShellWebView&>(view).widget();
  int x = -1, y = -1;
  gtk_widget_translate_coordinates(widget, gtk_widget_get_toplevel(widget), 0, 0, &x, &y);
  return {x, y};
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
  ASSERT_TRUE(iterateUntil([&] { return (*side)->size().width == 300; }));
  EXPECT_EQ((*side)->position(), (PhysicalPosition{100, 200}));
  EXPECT_EQ(laidOut(**side), (PhysicalPosition{100, 200}));

  (*side)->setPosition({30, 40});
  EXPECT_EQ((*side)->position(), (PhysicalPosition{30, 40})) << "asked before the layout pass";
  ASSERT_TRUE(iterateUntil([&] {
    return laidOut(**side) == PhysicalPosition{30, 40};
  })) << "GTK put the view elsewhere: "
      << testing::PrintToString(laidOut(**side));
  EXPECT_EQ((*side)->position(), (PhysicalPosition{30, 40}));
}

}  // namespace
}  // namespace gtk
}  // namespace zora::platform
