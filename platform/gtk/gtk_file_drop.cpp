#include "platform/gtk/gtk_file_drop.h"

#include <gtk/gtk.h>

#include <utility>

#include "platform/gtk/gobject_ptr.h"

namespace zora::platform::gtk {
namespace {

constexpr const char* kUriList = "text/uri-list";

// A list of files from another program; the page's own drags carry a source widget of ours.
bool offersFiles(GdkDragContext* context) {
  if (gtk_drag_get_source_widget(context)) return false;
  const GdkAtom uriList = gdk_atom_intern_static_string(kUriList);
  for (GList* target = gdk_drag_context_list_targets(context); target; target = target->next) {
    if (GDK_POINTER_TO_ATOM(target->data) == uriList) return true;
  }
  return false;
}

// The local files among the dropped URIs; other URIs name no path.
std::vector<std::string> localPaths(GtkSelectionData* data) {
  std::vector<std::string> paths;
  GOwned<char*, g_strfreev> uris(gtk_selection_data_get_uris(data));
  for (char** uri = uris.get(); uri && *uri; ++uri) {
    GOwned<char, g_free> path(g_filename_from_uri(*uri, nullptr, nullptr));
    if (path) paths.emplace_back(path.get());
  }
  return paths;
}

// Whether GTK is handling a drop right now: it leaves the widget just before the drop.
bool dropInProgress() {
  GOwned<GdkEvent, gdk_event_free> event(gtk_get_current_event());
  return event && event->type == GDK_DROP_START;
}

}  // namespace

FileDropTarget::FileDropTarget(EventLoop& loop, GtkWidget* view,
                               std::function<void(const FileDrag&)> report)
    : view_(view), report_(std::move(report)), signals_(loop) {
  // Handlers that answer TRUE keep the engine's own handlers from seeing the drag.
  signals_.connect<gboolean(GtkWidget*, GdkDragContext*, gint, gint, guint)>(
      view, "drag-motion",
      [this](GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time) -> gboolean {
        return onMotion(widget, context, x, y, time);
      });
  signals_.connect<void(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData*, guint, guint)>(
      view, "drag-data-received",
      [this](GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint,
             guint time) { onData(widget, context, data, time); });
  signals_.connect<void(GtkWidget*, GdkDragContext*, guint)>(
      view, "drag-leave", [this](GtkWidget*, GdkDragContext*, guint) { onLeave(); });
  signals_.connect<gboolean(GtkWidget*, GdkDragContext*, gint, gint, guint)>(
      view, "drag-drop",
      [this](GtkWidget*, GdkDragContext* context, gint x, gint y, guint time) -> gboolean {
        return onDrop(context, x, y, time);
      });
}

// The first motion asks for the file list; the files are reported as entering when it comes.
bool FileDropTarget::onMotion(GtkWidget* view, GdkDragContext* context, int x, int y,
                              unsigned time) {
  if (state_ == State::Idle && !offersFiles(context)) return false;
  position_ = inWindow(x, y);
  if (state_ == State::Idle) {
    state_ = State::Asked;
    gtk_drag_get_data(view, context, gdk_atom_intern_static_string(kUriList), time);
  } else if (state_ == State::Entered) {
    report_({.phase = FileDrag::Phase::Over, .position = position_});
  }
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  return true;
}

void FileDropTarget::onData(GtkWidget* view, GdkDragContext* context, GtkSelectionData* data,
                            unsigned time) {
  if (state_ != State::Asked) return;  // what the engine asked for
  g_signal_stop_emission_by_name(view, "drag-data-received");
  paths_ = localPaths(data);
  state_ = State::Entered;
  report_({.phase = FileDrag::Phase::Enter, .paths = paths_, .position = position_});
  if (dropWaitsForFiles_) finishDrop(context, time);
}

void FileDropTarget::onLeave() {
  if (state_ == State::Idle || dropInProgress()) return;
  const bool entered = state_ == State::Entered;
  state_ = State::Idle;
  paths_.clear();
  if (entered) report_({.phase = FileDrag::Phase::Leave});
}

// A drop before the file list came waits for it.
bool FileDropTarget::onDrop(GdkDragContext* context, int x, int y, unsigned time) {
  if (state_ == State::Idle) return false;
  position_ = inWindow(x, y);
  if (state_ == State::Asked) {
    dropWaitsForFiles_ = true;
    return true;
  }
  finishDrop(context, time);
  return true;
}

void FileDropTarget::finishDrop(GdkDragContext* context, unsigned time) {
  state_ = State::Idle;
  dropWaitsForFiles_ = false;
  report_(
      {.phase = FileDrag::Phase::Drop, .paths = std::exchange(paths_, {}), .position = position_});
  gtk_drag_finish(context, TRUE, FALSE, time);
}

PhysicalPosition FileDropTarget::inWindow(int x, int y) const {
  int windowX = x, windowY = y;
  gtk_widget_translate_coordinates(view_, gtk_widget_get_toplevel(view_), x, y, &windowX, &windowY);
  const int scale = gtk_widget_get_scale_factor(view_);
  return {windowX * scale, windowY * scale};
}

}  // namespace zora::platform::gtk
