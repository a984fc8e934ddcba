// A window's menu bar in the real toolkit: replaced, and taken away before its window goes, it
// leaves GTK nothing freed to reach (its items' shortcut labels watch the bar's accelerator
// group, which only the window holds).

#include "platform/gtk/gtk_menu.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/gtk/gtk_platform.h"

namespace zora::platform::gtk {
namespace {

// Counts GLib's and GTK's warnings and criticals while it lives, and keeps the first.
class ToolkitComplaints {
 public:
  ToolkitComplaints() {
    for (const char* domain : kDomains) {
      handlers_.push_back(g_log_set_handler(
          domain,
          static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING |
                                      G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION),
          [](const gchar* from, GLogLevelFlags, const gchar* message, gpointer data) {
            auto& self = *static_cast<ToolkitComplaints*>(data);
            if (self.count_++ == 0) self.first_ = std::string(from) + ": " + message;
          },
          this));
    }
  }
  ~ToolkitComplaints() {
    for (std::size_t i = 0; i < handlers_.size(); ++i)
      g_log_remove_handler(kDomains[i], handlers_[i]);
  }
  int count() const { return count_; }
  const std::string& first() const { return first_; }

 private:
  static constexpr const char* kDomains[] = {"GLib-GObject", "GLib", "Gtk"};
  std::vector<guint> handlers_;
  int count_ = 0;
  std::string first_;
};

std::shared_ptr<MenuNode> item(MenuKind kind, std::string id, std::string text) {
  auto node = MenuNode::create(kind, std::move(id));
  node->setText(std::move(text));
  return node;
}

// File ▸ Save (Ctrl+S), Quit (Ctrl+Q).
std::shared_ptr<MenuNode> menuWithShortcuts() {
  auto save = item(MenuKind::Item, "save", "Save");
  save->setAccelerator(Accelerator{.control = true, .key = "s"});
  auto quit = item(MenuKind::Item, "quit", "Quit");
  quit->setAccelerator(Accelerator{.control = true, .key = "q"});
  auto file = item(MenuKind::Submenu, "file", "File");
  if (!file->insert(0, {save, quit})) throw std::runtime_error("the file menu refused its items");
  auto menu = MenuNode::create(MenuKind::Menu, "root");
  if (!menu->insert(0, {file})) throw std::runtime_error("the menu refused its submenu");
  return menu;
}

TEST(GtkMenuBar, ReplacedAndRemovedBeforeItsWindowItLeavesNothingFreedBehind) {
  auto platform = createGtkPlatform({"dav.uvarez.adida.menu-test"});
  ASSERT_TRUE(platform) << platform.error();
  MenuContext context((*platform)->loop());
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* slot = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(window), slot);
  gtk_widget_show_all(window);

  ToolkitComplaints complaints;
  {
    GtkMenuBarView bar(context, {GTK_WINDOW(window), nullptr}, slot);
    bar.show(menuWithShortcuts());
    bar.show(menuWithShortcuts());  // the first bar and its group go, the second takes over
    while (gtk_events_pending()) gtk_main_iteration();
  }
  GList* left = gtk_container_get_children(GTK_CONTAINER(slot));
  EXPECT_EQ(left, nullptr) << "the bar stayed in its slot";
  g_list_free(left);
  gtk_widget_destroy(window);
  EXPECT_EQ(complaints.count(), 0) << complaints.first();
}

}  // namespace
}  // namespace zora::platform::gtk
