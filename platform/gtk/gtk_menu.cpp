/*
 * Draws a tree of menu nodes as GTK widgets, for a window's menu bar, for a menu without a window
 * and for a context menu over a web view. fillShell and itemWidget call each other down the tree,
 * while a Drawing carries what differs between the three uses. Activating a leaf hands its node to
 * chooseItem, with runStandard for standard items and the context's clicked callback. The bar
 * alone follows later changes: its watches lead to scheduleRedraw, which posts one job that
 * removes the old bar and builds a new one. After forgetWindow, redraw does nothing.
 */
#include "platform/gtk/gtk_menu.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/gtk_signal.h"
#include "platform/menu_choice.h"
#include "platform/native_icons.h"

namespace zora::platform::gtk {
namespace {

constexpr int kMenuIconSide = 16;

// Empty for an image that is incomplete or has a zero side, so callers test the result before
// using it.
GObjectPtr<GdkPixbuf> pixbufOf(const RgbaImage& image) {
  if (!image.isComplete() || image.width == 0 || image.height == 0) return {};
  // g_bytes_new copies the pixels and the pixbuf keeps its own reference to the copy, so the
  // result does not depend on the image staying alive. Rows are packed: 16 pixels of 4 bytes make
  // a stride of 64.
  auto bytes = GOwned<GBytes, g_bytes_unref>(g_bytes_new(image.rgba.data(), image.rgba.size()));
  return GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_bytes(
      bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width),
      static_cast<int>(image.height), static_cast<int>(image.width) * 4));
}

void showAbout(const std::optional<AboutInfo>& info, GtkWindow* parent) {
  GtkWidget* dialog = gtk_about_dialog_new();
  auto* about = GTK_ABOUT_DIALOG(dialog);
  if (info) {
    if (info->name) gtk_about_dialog_set_program_name(about, info->name->c_str());
    // A version of 1.2.0 with a short version of 42 reads "1.2.0 (42)"; with neither, the dialog
    // shows no version line.
    std::string version = info->version.value_or("");
    if (info->shortVersion) version += " (" + *info->shortVersion + ")";
    if (!version.empty()) gtk_about_dialog_set_version(about, version.c_str());
    if (info->authors) {
      // The whole string becomes one entry of the null-terminated list GTK expects; GTK copies the
      // list, so a local array will do.
      const char* authors[] = {info->authors->c_str(), nullptr};
      gtk_about_dialog_set_authors(about, authors);
    }
    if (info->comments) gtk_about_dialog_set_comments(about, info->comments->c_str());
    if (info->copyright) gtk_about_dialog_set_copyright(about, info->copyright->c_str());
    if (info->license) gtk_about_dialog_set_license(about, info->license->c_str());
    if (info->website) gtk_about_dialog_set_website(about, info->website->c_str());
    if (info->websiteLabel) gtk_about_dialog_set_website_label(about, info->websiteLabel->c_str());
    if (info->credits) {
      const char* credits[] = {info->credits->c_str(), nullptr};
      gtk_about_dialog_add_credit_section(about, "Credits", credits);
    }
    if (info->icon) {
      if (auto logo = pixbufOf(*info->icon)) gtk_about_dialog_set_logo(about, logo.get());
    }
  }
  if (parent) gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
  // The dialog is the signal's first argument, so gtk_widget_destroy can serve as the handler
  // itself. showAbout returns at once and the dialog lives until it is answered.
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show(dialog);
}

// Reads the state from the GdkWindow, which exists only once the window is realized; before that
// the answer is false.
bool isFullscreen(GtkWindow* window) {
  GdkWindow* gdkWindow = gtk_widget_get_window(GTK_WIDGET(window));
  return gdkWindow && (gdk_window_get_state(gdkWindow) & GDK_WINDOW_STATE_FULLSCREEN);
}

// Null means the item is not an editing command, which sends runStandard on to its switch.
const char* editingCommand(StandardItem item) {
  switch (item) {
    case StandardItem::Undo:
      return WEBKIT_EDITING_COMMAND_UNDO;
    case StandardItem::Redo:
      return WEBKIT_EDITING_COMMAND_REDO;
    case StandardItem::Cut:
      return WEBKIT_EDITING_COMMAND_CUT;
    case StandardItem::Copy:
      return WEBKIT_EDITING_COMMAND_COPY;
    case StandardItem::Paste:
      return WEBKIT_EDITING_COMMAND_PASTE;
    case StandardItem::SelectAll:
      return WEBKIT_EDITING_COMMAND_SELECT_ALL;
    default:
      return nullptr;
  }
}

// The action of a standard item, on its window where it has one.
void runStandard(const MenuContext& context, MenuWindow target, StandardItem item,
                 const MenuNode& node) {
  // Null for a detached menu, whose window items then do nothing.
  GtkWindow* window = target.window;
  if (const char* command = editingCommand(item)) {
    if (target.view) webkit_web_view_execute_editing_command(target.view, command);
    return;
  }
  switch (item) {
    case StandardItem::About:
      showAbout(node.about(), window);
      break;
    // The application's own windows only: never GTK's popups, dialogs or what the page hid.
    case StandardItem::Hide:
    case StandardItem::ShowAll:
      // One callback serves both items: true hides, false shows again. Without a callback the item
      // does nothing.
      if (auto hide = context.hideApplication) hide(item == StandardItem::Hide);
      break;
    case StandardItem::Quit:
      // A copy: quitting may destroy the menu and this action with it.
      if (auto quit = context.actions.quit) quit();
      break;
    case StandardItem::Minimize:
      if (window) gtk_window_iconify(window);
      break;
    case StandardItem::Zoom:
      if (window) {
        gtk_window_is_maximized(window) ? gtk_window_unmaximize(window)
                                        : gtk_window_maximize(window);
      }
      break;
    case StandardItem::Fullscreen:
      if (window)
        isFullscreen(window) ? gtk_window_unfullscreen(window) : gtk_window_fullscreen(window);
      break;
    case StandardItem::CloseWindow:
      // Asks as the title bar's close button would, so a delete-event handler can still refuse.
      if (window) gtk_window_close(window);
      break;
    // Linux has no other applications to hide and no Services menu to open.
    default:
      break;
  }
}

// Combines the flags as bits, with Alt as GDK 3's Mod1: control (4) and shift (1) give 5.
guint modifiersOf(const Accelerator& accelerator) {
  guint modifiers = 0;
  if (accelerator.control) modifiers |= GDK_CONTROL_MASK;
  if (accelerator.shift) modifiers |= GDK_SHIFT_MASK;
  if (accelerator.alt) modifiers |= GDK_MOD1_MASK;
  if (accelerator.super) modifiers |= GDK_SUPER_MASK;
  return modifiers;
}

// How one tree is drawn: where its shortcuts go (null: shown as labels only) and who hears of a
// change to any node drawn (nobody for a menu drawn once).
struct Drawing {
  // Item handlers keep this reference after the Drawing is gone, so the context must outlive the
  // widgets built from it.
  const MenuContext& context;
  MenuWindow target;
  GtkAccelGroup* accelerators = nullptr;
  // Set together with `changed` or not at all: fillShell calls watch only when this is not null.
  std::vector<MenuNode::Watch>* watches = nullptr;
  std::function<void()> changed;
};

void fillShell(GtkWidget* shell, const MenuNode& menu, Drawing& drawing);

// Gives the item its text and optional icon, and returns the label because bindAccelerator may
// have to write a shortcut on it. The text is shown as it is, so an underscore marks no mnemonic.
GtkWidget* labelled(GtkWidget* item, const MenuNode& node) {
  GtkWidget* label = gtk_accel_label_new(node.text().c_str());
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  // Lets the label display whatever accelerator is later added to the item.
  gtk_accel_label_set_accel_widget(GTK_ACCEL_LABEL(label), item);
  if (const auto& icon = node.icon()) {
    GtkWidget* image = nullptr;
    if (const auto* native = std::get_if<NativeIcon>(&*icon)) {
      // A name with no freedesktop counterpart leaves the image null, and the item falls back to
      // its label alone.
      if (auto name = freedesktopIconName(native->name)) {
        image = gtk_image_new_from_icon_name(std::string(*name).c_str(), GTK_ICON_SIZE_MENU);
      }
    } else if (auto pixbuf = pixbufOf(std::get<RgbaImage>(*icon))) {
      // Always 16 by 16, whatever the source: a 64 by 64 icon shrinks to a quarter of each side,
      // and other proportions are not kept.
      auto scaled = GObjectPtr<GdkPixbuf>::adopt(
          gdk_pixbuf_scale_simple(pixbuf.get(), kMenuIconSide, kMenuIconSide, GDK_INTERP_BILINEAR));
      image = gtk_image_new_from_pixbuf(scaled.get());
    }
    if (image) {
      GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
      gtk_box_pack_start(GTK_BOX(box), image, FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(box), label, TRUE, TRUE, 0);
      gtk_container_add(GTK_CONTAINER(item), box);
      return label;
    }
  }
  gtk_container_add(GTK_CONTAINER(item), label);
  return label;
}

void bindAccelerator(GtkWidget* item, GtkWidget* label, const MenuNode& node,
                     const Drawing& drawing) {
  if (!node.accelerator()) return;
  const guint key = gdk_keyval_from_name(node.accelerator()->key.c_str());
  // GDK answers VoidSymbol for a key name it does not know; the item then has no shortcut but can
  // still be chosen.
  if (key == GDK_KEY_VoidSymbol || key == 0) return;
  const auto modifiers = static_cast<GdkModifierType>(modifiersOf(*node.accelerator()));
  if (drawing.accelerators) {
    // The shortcut emits the same "activate" as a click, so both reach the handler itemWidget
    // connects.
    gtk_widget_add_accelerator(item, "activate", drawing.accelerators, key, modifiers,
                               GTK_ACCEL_VISIBLE);
  } else {
    // Only draws the shortcut; pressing the keys does nothing through this menu.
    gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), key, modifiers);
  }
}

GtkWidget* itemWidget(const std::shared_ptr<MenuNode>& node, Drawing& drawing) {
  if (node->kind() == MenuKind::Predefined && node->standardItem() == StandardItem::Separator) {
    return gtk_separator_menu_item_new();
  }
  GtkWidget* item =
      node->kind() == MenuKind::Check ? gtk_check_menu_item_new() : gtk_menu_item_new();
  // Before the handler: setting the state activates the item.
  if (node->kind() == MenuKind::Check) {
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), node->isChecked());
  }
  GtkWidget* label = labelled(item, *node);
  // Predefined items stay sensitive whatever isEnabled says.
  gtk_widget_set_sensitive(item, node->kind() == MenuKind::Predefined || node->isEnabled());
  // An item with a submenu returns before the shortcut and handler are attached, so choosing it
  // runs no action.
  if (node->holdsItems() ||
      (node->kind() == MenuKind::Predefined && node->standardItem() == StandardItem::Services)) {
    GtkWidget* submenu = gtk_menu_new();
    if (drawing.accelerators) gtk_menu_set_accel_group(GTK_MENU(submenu), drawing.accelerators);
    fillShell(submenu, *node, drawing);
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), submenu);
    return item;
  }
  bindAccelerator(item, label, *node, drawing);
  // The handler shares ownership of the node and copies the target, so the node outlasts its
  // removal from the tree for as long as the handler exists.
  connectSignal<void(GtkMenuItem*)>(
      item, "activate", drawing.context.loop,
      [&context = drawing.context, target = drawing.target, node](GtkMenuItem*) {
        chooseItem(*node, {.standard =
                               [&](StandardItem standard, const MenuNode& chosen) {
                                 runStandard(context, target, standard, chosen);
                               },
                           .clicked = context.clicked});
      });
  return item;
}

void fillShell(GtkWidget* shell, const MenuNode& menu, Drawing& drawing) {
  for (const auto& node : menu.items()) {
    // Nodes inside submenus come through here as well; the root does not, so redraw watches it
    // separately.
    if (drawing.watches) drawing.watches->push_back(node->watch(drawing.changed));
    gtk_menu_shell_append(GTK_MENU_SHELL(shell), itemWidget(node, drawing));
  }
}

// A button press to open a menu with when the page's click is not at hand, so that GTK knows
// where the menu belongs.
GOwned<GdkEvent, gdk_event_free> triggerEvent(GdkWindow* window) {
  GOwned<GdkEvent, gdk_event_free> event(gdk_event_new(GDK_BUTTON_PRESS));
  // gdk_event_free drops a reference to the event's window, so the event needs one of its own.
  event->button.window = GDK_WINDOW(g_object_ref(window));
  event->button.button = 3;
  event->button.time = GDK_CURRENT_TIME;
  // GTK takes the device to grab for the menu from its trigger event.
  gdk_event_set_device(
      event.get(),
      gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(window))));
  return event;
}

}  // namespace

// The slot must be a GtkBox kept for the bar alone, as removeBar destroys every child in it.
// Nothing is drawn before show.
GtkMenuBarView::GtkMenuBarView(const MenuContext& context, MenuWindow target, GtkWidget* slot)
    : context_(context), target_(target), slot_(slot) {}

GtkMenuBarView::~GtkMenuBarView() {
  removeBar();
}

// Drops the borrowed pointers without touching any widget. Later calls to show only store the
// menu, and removeBar stops at the null window.
void GtkMenuBarView::forgetWindow() {
  target_ = {};
  slot_ = nullptr;
  accelerators_ = nullptr;
  watches_.clear();
}

// A null menu takes the current bar away and leaves the slot empty.
void GtkMenuBarView::show(std::shared_ptr<MenuNode> menu) {
  menu_ = std::move(menu);
  redraw();
}

void GtkMenuBarView::scheduleRedraw() {
  // Several changes before the job runs share one redraw: three edits in a row post a single job.
  if (std::exchange(redrawPending_, true)) return;
  // Redrawing at once would destroy the items while one of them may still be running its handler.
  // The job can outlive this view, so it checks the weak pointer before touching `this`.
  context_.loop.post([this, alive = std::weak_ptr<bool>(alive_)] {
    if (!alive.lock()) return;
    // Cleared before the redraw, so that a change made during it can schedule another.
    redrawPending_ = false;
    redraw();
  });
}

void GtkMenuBarView::removeBar() {
  watches_.clear();
  if (!target_.window) return;
  // The bar's items first: their labels watch the accelerator group, which the window's release
  // frees; an item disposed after that reaches into freed memory.
  gtk_container_foreach(
      GTK_CONTAINER(slot_), [](GtkWidget* child, gpointer) { gtk_widget_destroy(child); }, nullptr);
  if (accelerators_) gtk_window_remove_accel_group(target_.window, accelerators_);
  accelerators_ = nullptr;
}

void GtkMenuBarView::redraw() {
  if (!target_.window) return;
  removeBar();
  if (!menu_) return;
  auto accelerators = GObjectPtr<GtkAccelGroup>::adopt(gtk_accel_group_new());
  gtk_window_add_accel_group(target_.window, accelerators.get());
  // Borrowed: the local reference ends with this function and the window's own keeps the group
  // alive until removeBar takes it off.
  accelerators_ = accelerators.get();
  Drawing drawing{context_, target_, accelerators_, &watches_, [this] { scheduleRedraw(); }};
  watches_.push_back(menu_->watch(drawing.changed));
  GtkWidget* bar = gtk_menu_bar_new();
  fillShell(bar, *menu_, drawing);
  gtk_style_context_add_class(gtk_widget_get_style_context(bar), "overlay-menubar");
  gtk_box_pack_start(GTK_BOX(slot_), bar, FALSE, FALSE, 0);
  gtk_widget_show_all(slot_);
}

// Draws the menu once: shortcuts are labels only, later node changes are not followed, and editing
// and window items have no target to act on. The returned menu is attached to nothing, so the
// caller must take charge of it.
GtkWidget* buildDetachedMenu(const MenuContext& context, const MenuNode& menu) {
  GtkWidget* shell = gtk_menu_new();
  Drawing drawing{context, {}, nullptr, nullptr, nullptr};
  fillShell(shell, menu, drawing);
  gtk_widget_show_all(shell);
  return shell;
}

void popupContextMenu(const MenuContext& context, MenuWindow target, std::shared_ptr<MenuNode> menu,
                      std::optional<LogicalPoint> at) {
  if (!target.view) return;
  GtkWidget* view = GTK_WIDGET(target.view);
  GdkWindow* viewWindow = gtk_widget_get_window(view);
  if (!viewWindow) return;  // not on screen
  GtkWidget* shell = gtk_menu_new();
  Drawing drawing{context, target, nullptr, nullptr, nullptr};
  fillShell(shell, *menu, drawing);
  // Goes with the web view, or once it is done with, after its chosen item has run.
  gtk_menu_attach_to_widget(GTK_MENU(shell), view, nullptr);
  connectSignal<void(GtkMenuShell*)>(
      shell, "selection-done", context.loop, [&loop = context.loop, shell](GtkMenuShell*) {
        // Destroying the menu inside its own signal would pull it from under GTK. The held
        // reference keeps the pointer valid until the job runs, even if the view has destroyed the
        // menu first.
        loop.post(
            [held = GObjectPtr<GtkWidget>::retain(shell)] { gtk_widget_destroy(held.get()); });
      });
  gtk_widget_show_all(shell);
  GdkRectangle point{0, 0, 1, 1};
  if (at) {
    // A view without a window of its own draws on its parent's, at its allocation.
    GtkAllocation allocation;
    gtk_widget_get_allocation(view, &allocation);
    const bool ownWindow = gtk_widget_get_has_window(view);
    // Fractions are cut off. In a view without its own window, allocated at (0, 28), the point
    // (30.7, 40) becomes (30, 68).
    point.x = static_cast<int>(at->x) + (ownWindow ? 0 : allocation.x);
    point.y = static_cast<int>(at->y) + (ownWindow ? 0 : allocation.y);
  } else {
    GdkDevice* pointer =
        gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(viewWindow)));
    // With no point given the menu opens at the pointer, whose position is already relative to
    // viewWindow and needs no offset.
    gdk_window_get_device_position(viewWindow, pointer, &point.x, &point.y, nullptr);
  }
  openMenuAt(shell, viewWindow, point.x, point.y);
}

// Puts the menu's top left corner on the point, as both gravities are north-west, and returns
// without waiting for a choice.
void openMenuAt(GtkWidget* menu, GdkWindow* window, int x, int y) {
  auto trigger = triggerEvent(window);
  GdkRectangle point{x, y, 1, 1};
  gtk_menu_popup_at_rect(GTK_MENU(menu), window, &point, GDK_GRAVITY_NORTH_WEST,
                         GDK_GRAVITY_NORTH_WEST, trigger.get());
}

}  // namespace zora::platform::gtk
