#include "platform/gtk/gtk_menu.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cctype>
#include <memory>

#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/gtk_signal.h"

namespace zora::platform::gtk {
namespace {

struct ItemAction {
  MenuItem item;
  MenuTarget target;
};

void showAbout(const ItemAction& action) {
  GtkWidget* dialog = gtk_about_dialog_new();
  auto* about = GTK_ABOUT_DIALOG(dialog);
  if (const auto& info = action.item.about) {
    if (info->name) gtk_about_dialog_set_program_name(about, info->name->c_str());
    std::string version = info->version.value_or("");
    if (info->shortVersion) version += " (" + *info->shortVersion + ")";
    if (!version.empty()) gtk_about_dialog_set_version(about, version.c_str());
    if (info->copyright) gtk_about_dialog_set_copyright(about, info->copyright->c_str());
    if (info->credits) gtk_about_dialog_set_comments(about, info->credits->c_str());
    if (info->iconRgba &&
        info->iconRgba->size() == static_cast<std::size_t>(info->iconSide * info->iconSide * 4)) {
      auto* copy = new std::vector<unsigned char>(*info->iconRgba);
      auto icon = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_data(
          copy->data(), GDK_COLORSPACE_RGB, TRUE, 8, info->iconSide, info->iconSide,
          info->iconSide * 4,
          [](guchar*, gpointer data) { delete static_cast<std::vector<unsigned char>*>(data); },
          copy));
      gtk_about_dialog_set_logo(about, icon.get());
    }
  }
  gtk_window_set_transient_for(GTK_WINDOW(dialog), action.target.window);
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show(dialog);
}

void edit(const ItemAction& action, const char* command) {
  if (action.target.view) webkit_web_view_execute_editing_command(action.target.view, command);
}

void run(const ItemAction& action) {
  GtkWindow* window = action.target.window;
  switch (action.item.kind) {
    case StandardItem::About:
      showAbout(action);
      break;
    // The application's own windows only: never GTK's popups, dialogs or what the page hid.
    case StandardItem::Hide:
    case StandardItem::ShowAll:
      if (auto hide = action.target.hideApplication) hide(action.item.kind == StandardItem::Hide);
      break;
    case StandardItem::Quit:
      // A copy: quitting may destroy the menu and this action with it.
      if (auto quit = action.target.actions.quit) quit();
      break;
    case StandardItem::Undo:
      edit(action, WEBKIT_EDITING_COMMAND_UNDO);
      break;
    case StandardItem::Redo:
      edit(action, WEBKIT_EDITING_COMMAND_REDO);
      break;
    case StandardItem::Cut:
      edit(action, WEBKIT_EDITING_COMMAND_CUT);
      break;
    case StandardItem::Copy:
      edit(action, WEBKIT_EDITING_COMMAND_COPY);
      break;
    case StandardItem::Paste:
      edit(action, WEBKIT_EDITING_COMMAND_PASTE);
      break;
    case StandardItem::SelectAll:
      edit(action, WEBKIT_EDITING_COMMAND_SELECT_ALL);
      break;
    case StandardItem::Minimize:
      gtk_window_iconify(window);
      break;
    case StandardItem::Zoom:
      gtk_window_is_maximized(window) ? gtk_window_unmaximize(window) : gtk_window_maximize(window);
      break;
    // Linux has no other applications to hide and no Services menu to open.
    case StandardItem::HideOthers:
    case StandardItem::Services:
    case StandardItem::Separator:
      break;
  }
}

GtkWidget* menuItem(const MenuItem& item, const MenuTarget& target, GtkAccelGroup* accelerators) {
  if (item.kind == StandardItem::Separator) return gtk_separator_menu_item_new();
  GtkWidget* widget = gtk_menu_item_new_with_label(item.text.c_str());
  if (item.kind == StandardItem::Services) {
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), gtk_menu_new());
    return widget;
  }
  connectSignal<void(GtkMenuItem*)>(
      widget, "activate", target.loop,
      [action = ItemAction{item, target}](GtkMenuItem*) { run(action); });
  if (item.shortcut) {
    guint key = 0;
    GdkModifierType modifiers{};
    gtk_accelerator_parse(gtkAccelerator(*item.shortcut).c_str(), &key, &modifiers);
    if (key != 0) {
      gtk_widget_add_accelerator(widget, "activate", accelerators, key, modifiers,
                                 GTK_ACCEL_VISIBLE);
    }
  }
  return widget;
}

}  // namespace

std::string gtkAccelerator(std::string_view shortcut) {
  std::string accelerator;
  while (true) {
    auto plus = shortcut.find('+');
    if (plus == std::string_view::npos) break;
    std::string_view modifier = shortcut.substr(0, plus);
    if (modifier == "Command" || modifier == "Control") accelerator += "<Control>";
    if (modifier == "Shift") accelerator += "<Shift>";
    if (modifier == "Option" || modifier == "Alt") accelerator += "<Alt>";
    shortcut.remove_prefix(plus + 1);
  }
  for (char c : shortcut)
    accelerator += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return accelerator;
}

GtkWidget* buildGtkMenuBar(const MenuBar& menuBar, MenuTarget target, GtkAccelGroup* accelerators) {
  GtkWidget* bar = gtk_menu_bar_new();
  for (const Submenu& submenu : menuBar.submenus) {
    GtkWidget* menu = gtk_menu_new();
    gtk_menu_set_accel_group(GTK_MENU(menu), accelerators);
    for (const MenuItem& item : submenu.items) {
      gtk_menu_shell_append(GTK_MENU_SHELL(menu), menuItem(item, target, accelerators));
    }
    GtkWidget* title = gtk_menu_item_new_with_label(submenu.title.c_str());
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(title), menu);
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), title);
  }
  return bar;
}

}  // namespace zora::platform::gtk
