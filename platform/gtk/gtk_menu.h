#pragma once
// The menu bar as GTK widgets, with its shortcuts as the window's accelerators (Command becomes
// Control here) and each standard item's action done the GTK way.

#include <functional>
#include <string>
#include <string_view>

#include "platform/event_loop.h"
#include "platform/menu.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkWindow GtkWindow;
typedef struct _GtkAccelGroup GtkAccelGroup;
typedef struct _WebKitWebView WebKitWebView;

namespace zora::platform::gtk {

// What the items act on: their window and its web view (edit commands go to the page), the
// application's actions, and the application-wide hide and show of Hide and Show All. Items are
// chosen through the loop's guarded boundary.
struct MenuTarget {
  EventLoop& loop;
  GtkWindow* window;
  WebKitWebView* view;
  MenuActions actions;
  std::function<void(bool hidden)> hideApplication;
};

GtkWidget* buildGtkMenuBar(const MenuBar& menuBar, MenuTarget target, GtkAccelGroup* accelerators);

// "Option+Command+H" as a GTK accelerator ("<Alt><Control>h").
std::string gtkAccelerator(std::string_view shortcut);

}  // namespace zora::platform::gtk
