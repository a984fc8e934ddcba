#pragma once
// The menu bar as GTK widgets, with its shortcuts as the window's accelerators (Command becomes
// Control here) and each standard item's action done the GTK way.

#include "platform/menu.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkWindow GtkWindow;
typedef struct _GtkAccelGroup GtkAccelGroup;
typedef struct _WebKitWebView WebKitWebView;

namespace zora::platform::gtk {

// What the items act on: their window and its web view (edit commands go to the page).
struct MenuTarget {
  GtkWindow* window;
  WebKitWebView* view;
  MenuActions actions;
};

GtkWidget* buildGtkMenuBar(const MenuBar& menuBar, MenuTarget target, GtkAccelGroup* accelerators);

// "Option+Command+H" as a GTK accelerator ("<Alt><Control>h").
std::string gtkAccelerator(std::string_view shortcut);

}  // namespace zora::platform::gtk
