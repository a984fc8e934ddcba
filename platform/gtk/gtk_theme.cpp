/*
 * Reads and sets the dark preference on GTK's default settings. In currentTheme one sign of
 * darkness out of three is enough, so after applyTheme with Light it still returns Dark when the
 * theme's name or GTK_THEME says so.
 */
#include "platform/gtk/gtk_theme.h"

#include <gtk/gtk.h>

#include <cstdlib>
#include <string_view>

namespace zora::platform::gtk {
namespace {

constexpr const char* kPreferDark = "gtk-application-prefer-dark-theme";

}  // namespace

Theme currentTheme() {
  gboolean preferDark = FALSE;
  char* name = nullptr;
  g_object_get(gtk_settings_get_default(), kPreferDark, &preferDark, "gtk-theme-name", &name,
               nullptr);
  const bool darkTheme = name && std::string_view(name).ends_with("-dark");
  // g_object_get hands out a copy of the string, freed here once compared; g_free accepts null.
  g_free(name);
  // GTK_THEME=Adwaita:dark darkens everything while the settings still read light.
  const char* forced = std::getenv("GTK_THEME");
  const bool darkForced = forced && std::string_view(forced).ends_with(":dark");
  return preferDark || darkTheme || darkForced ? Theme::Dark : Theme::Light;
}

void applyTheme(std::optional<Theme> theme) {
  GtkSettings* settings = gtk_settings_get_default();
  if (!theme) {
    gtk_settings_reset_property(settings, kPreferDark);
    return;
  }
  const gboolean dark = *theme == Theme::Dark;
  g_object_set(settings, kPreferDark, dark, nullptr);
}

}  // namespace zora::platform::gtk
