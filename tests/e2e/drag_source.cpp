// A drag source for the end-to-end tests: a small window at the given place whose whole area
// drags the files named on the command line to other programs, as a file manager does.
//   zora-drag-source <x> <y> <file>...
// It prints "ready" once it is on screen and ends when its window is closed.

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void giveUris(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer uris) {
  gtk_selection_data_set_uris(data, static_cast<gchar**>(uris));
}

gboolean announce(gpointer) {
  std::puts("ready");
  std::fflush(stdout);
  return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc < 4) {
    std::fputs("usage: zora-drag-source <x> <y> <file>...\n", stderr);
    return 2;
  }
  std::vector<gchar*> uris;
  for (int i = 3; i < argc; ++i) uris.push_back(g_filename_to_uri(argv[i], nullptr, nullptr));
  uris.push_back(nullptr);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "zora drag source");
  gtk_window_set_default_size(GTK_WINDOW(window), 160, 160);
  gtk_window_move(GTK_WINDOW(window), std::atoi(argv[1]), std::atoi(argv[2]));
  GtkWidget* area = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(area), gtk_label_new("files"));
  gtk_container_add(GTK_CONTAINER(window), area);
  gtk_drag_source_set(area, GDK_BUTTON1_MASK, nullptr, 0, GDK_ACTION_COPY);
  gtk_drag_source_add_uri_targets(area);
  g_signal_connect(area, "drag-data-get", G_CALLBACK(giveUris), uris.data());
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  g_signal_connect_swapped(window, "map-event", G_CALLBACK(announce), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  for (gchar* uri : uris) g_free(uri);
  return 0;
}
