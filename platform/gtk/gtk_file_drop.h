#pragma once
// Files dragged from other programs onto a web view, reported to the application instead of
// handed to the page. Drags that carry no file list, and drags that start inside the application
// (the page's own), are left to the web engine.

#include <functional>
#include <string>
#include <vector>

#include "platform/event_loop.h"
#include "platform/gtk/gtk_signal.h"
#include "platform/window.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GdkDragContext GdkDragContext;
typedef struct _GtkSelectionData GtkSelectionData;

namespace zora::platform::gtk {

class FileDropTarget {
 public:
  // `report` hears each phase, with positions in physical pixels of the window's client area.
  FileDropTarget(EventLoop& loop, GtkWidget* view, std::function<void(const FileDrag&)> report);
  FileDropTarget(const FileDropTarget&) = delete;
  FileDropTarget& operator=(const FileDropTarget&) = delete;

 private:
  // Idle: no drag of ours. Asked: the file list was asked for and has not come. Entered: the
  // files are known and reported.
  enum class State { Idle, Asked, Entered };

  bool onMotion(GtkWidget* view, GdkDragContext* context, int x, int y, unsigned time);
  void onData(GtkWidget* view, GdkDragContext* context, GtkSelectionData* data, unsigned time);
  void onLeave();
  bool onDrop(GdkDragContext* context, int x, int y, unsigned time);
  void finishDrop(GdkDragContext* context, unsigned time);
  PhysicalPosition inWindow(int x, int y) const;

  GtkWidget* view_;
  std::function<void(const FileDrag&)> report_;
  State state_ = State::Idle;
  bool dropWaitsForFiles_ = false;
  std::vector<std::string> paths_;
  PhysicalPosition position_;
  SignalScope signals_;
};

}  // namespace zora::platform::gtk
