/*
 * Asks GDK for the monitors and the pointer anew on each call and keeps nothing between calls. The
 * monitor descriptions and cursorPosition multiply GDK's coordinates by the scale of the monitor
 * concerned, while pointerState leaves them logical, so the two positions must not be mixed.
 * Without a display the results are empty or default values.
 */
#include "platform/gtk/gtk_screen.h"

#include <gtk/gtk.h>

namespace zora::platform::gtk {
namespace {

// Null without a default display or seat; both callers check before they ask for a position.
GdkDevice* pointer() {
  GdkDisplay* display = gdk_display_get_default();
  GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
  return seat ? gdk_seat_get_pointer(seat) : nullptr;
}

// GDK counts in logical pixels; the screen's are those times the monitor's scale.
Monitor describe(GdkMonitor* monitor) {
  GdkRectangle area{};
  gdk_monitor_get_geometry(monitor, &area);
  const int scale = gdk_monitor_get_scale_factor(monitor);
  const char* model = gdk_monitor_get_model(monitor);
  // At scale 2, an area of 1920x1080 at x 1920 becomes 3840x2160 at x 3840.
  return {.name = model ? std::optional<std::string>(model) : std::nullopt,
          .size = {static_cast<std::uint32_t>(area.width * scale),
                   static_cast<std::uint32_t>(area.height * scale)},
          .position = {area.x * scale, area.y * scale},
          .scaleFactor = static_cast<double>(scale)};
}

}  // namespace

std::vector<Monitor> GdkScreenView::monitors() const {
  std::vector<Monitor> all;
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return all;
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    if (GdkMonitor* monitor = gdk_display_get_monitor(display, i)) all.push_back(describe(monitor));
  }
  return all;
}

// X11 without a marked primary output names the first monitor; other backends may name none.
std::optional<Monitor> GdkScreenView::primaryMonitor() const {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return std::nullopt;
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return std::nullopt;
  return describe(monitor);
}

CursorPosition GdkScreenView::cursorPosition() const {
  GdkDevice* device = pointer();
  if (!device) return {};
  double x = 0, y = 0;
  gdk_device_get_position_double(device, nullptr, &x, &y);
  // The lookup needs the logical point, so it comes before scaling: 1000.5, 300 on a monitor of
  // scale 2 becomes 2001, 600.
  GdkMonitor* monitor = gdk_display_get_monitor_at_point(gdk_display_get_default(),
                                                         static_cast<int>(x), static_cast<int>(y));
  const double scale = monitor ? gdk_monitor_get_scale_factor(monitor) : 1;
  return {x * scale, y * scale};
}

PointerState pointerState() {
  PointerState state;
  state.device = pointer();
  if (!state.device) return state;
  gdk_device_get_position(state.device, nullptr, &state.x, &state.y);
  GdkModifierType mask{};
  gdk_device_get_state(state.device, gdk_get_default_root_window(), nullptr, &mask);
  // The mask also carries modifier keys and other buttons, so only the bit of button 1 is tested.
  state.primaryButtonHeld = (mask & GDK_BUTTON1_MASK) != 0;
  return state;
}

}  // namespace zora::platform::gtk
