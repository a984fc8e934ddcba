#pragma once
// Live menus as GTK widgets: a window's menu bar, whose shortcuts are the window's accelerators
// and which redraws when its menu changes, and context menus. Chosen items do what
// platform/menu_choice.h says; standard items act the GTK way on their window.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/event_loop.h"
#include "platform/menu_model.h"
#include "platform/menu_system.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkWindow GtkWindow;
typedef struct _GtkAccelGroup GtkAccelGroup;
typedef struct _GdkWindow GdkWindow;
typedef struct _WebKitWebView WebKitWebView;

namespace zora::platform::gtk {

// What every menu's items reach: the application's actions, the application-wide hide and show
// of Hide and Show All, and the listener of reported ids. Owned by the platform, it outlives
// every menu; items are chosen through the loop's guarded boundary.
struct MenuContext {
  explicit MenuContext(EventLoop& eventLoop) : loop(eventLoop) {}
  EventLoop& loop;
  MenuActions actions;
  std::function<void(bool hidden)> hideApplication;
  std::function<void(const std::string& id)> clicked;
};

// The window a menu's standard items act on, and its web view (edit commands go to the page);
// both null for a menu of no window.
struct MenuWindow {
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
};

// A window's menu bar inside `slot`; the window holds its accelerators while it shows one.
class GtkMenuBarView {
 public:
  GtkMenuBarView(const MenuContext& context, MenuWindow target, GtkWidget* slot);
  ~GtkMenuBarView();
  GtkMenuBarView(const GtkMenuBarView&) = delete;
  GtkMenuBarView& operator=(const GtkMenuBarView&) = delete;

  // Shows the menu (none: an empty bar) and keeps showing it as it changes.
  void show(std::shared_ptr<MenuNode> menu);
  // The window is being destroyed: nothing of it may be touched any more.
  void forgetWindow();

 private:
  void redraw();
  void scheduleRedraw();
  // Takes the bar out of its slot and its shortcuts off the window.
  void removeBar();

  const MenuContext& context_;
  MenuWindow target_;
  GtkWidget* slot_;
  GtkAccelGroup* accelerators_ = nullptr;  // held by the window
  std::shared_ptr<MenuNode> menu_;
  std::vector<MenuNode::Watch> watches_;
  bool redrawPending_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // for posted redraws
};

// Shows the menu as a context menu over the window's web view, at the point or at the pointer.
void popupContextMenu(const MenuContext& context, MenuWindow target, std::shared_ptr<MenuNode> menu,
                      std::optional<LogicalPoint> at);

// Opens the GtkMenu with its top-left corner at the point of the window's surface.
void openMenuAt(GtkWidget* menu, GdkWindow* window, int x, int y);

// Builds a GtkMenu of the menu's items with their shortcuts as labels only (a menu shown by
// itself, such as a tray icon's).
GtkWidget* buildDetachedMenu(const MenuContext& context, const MenuNode& menu);

}  // namespace zora::platform::gtk
