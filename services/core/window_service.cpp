/*
 * Answers the page's requests to query and steer native windows, and supplies the drag-region
 * script. Most commands are rows that join a name to a small adapter: one for getters, one for
 * actions that answer null, and one for settings that take a value. The table is put together in
 * three steps: the rows written out here, the on/off switches, then the settings from
 * `withWindowSettings`. Handlers that read arguments do so before touching the window, and a
 * platform failure goes back to the page as the command's error. Geometry is applied in physical
 * pixels, so logical values are converted with the window's own scale.
 */
#include "services/core/window_service.h"

#include <array>

#include "bridge/arguments.h"
#include "page/scripts.h"
#include "services/core/command_target.h"
#include "services/core/platform_script.h"
#include "services/core/window_settings.h"
#include "services/core/window_shapes.h"

namespace zora::services::core {
namespace {

using nlohmann::ordered_json;
using platform::Window;
using Result = CommandResult;

// A getter: the window's value in its page shape.
template <class Value>
CommandSpec reading(Value (Window::*read)() const) {
  // The member pointer is captured by value, so one adapter serves every const getter without
  // arguments. The type of the value picks the `answer` that shapes it for the page.
  return windowCommand(
      [read](Invocation&, Window& window) -> Result { return answer((window.*read)()); });
}

// For actions that take no argument and cannot report a failure. An action whose platform call
// returns a result needs `windowCommand` with `fromPlatform` instead, or the failure would be
// lost.
template <class Fn>
CommandSpec acting(Fn act) {
  return windowCommand(answeringNull<Window>(std::move(act)));
}

Result allWindows(Invocation& call) {
  return answer(call.app.windowLabels());
}

Result currentMonitor(Invocation& call, Window& window) {
  return toJson(monitorOf(window, call.app.screen()));
}

// The window goes unused because the answer does not depend on it; the parameter is there to fit
// the handler shape `windowCommand` takes.
Result primaryMonitor(Invocation& call, Window&) {
  return toJson(call.app.screen().primaryMonitor());
}

Result availableMonitors(Invocation& call, Window&) {
  // Set to an array at once, so that a system without monitors answers an empty list and not null.
  ordered_json monitors = ordered_json::array();
  for (const auto& monitor : call.app.screen().monitors()) monitors.push_back(toJson(monitor));
  return monitors;
}

Result monitorFromPoint(Invocation& call, Window&) {
  Arguments args(call);
  // Arguments are checked one at a time, so when both coordinates are missing the page hears about
  // `x` only.
  auto x = args.required<double>("x");
  if (!x) return std::unexpected(x.error());
  auto y = args.required<double>("y");
  if (!y) return std::unexpected(y.error());
  return toJson(monitorAt(call.app.screen().monitors(), *x, *y));
}

Result cursorPosition(Invocation& call, Window&) {
  return toJson(call.app.screen().cursorPosition());
}

// Puts the centre of the frame on the centre of the window's monitor.
Result center(Invocation& call, Window& window) {
  auto monitor = monitorOf(window, call.app.screen());
  // Without a monitor there is nothing to measure against, so the window stays where it is and the
  // page gets an error.
  if (!monitor) return std::unexpected("no monitor to center the window on");
  // The outer size counts, frame and title bar included, because the position set below is that of
  // the outer frame too.
  const platform::PhysicalSize size = window.physicalOuterSize();
  auto middle = [](std::int32_t start, std::uint32_t span, std::uint32_t inner) {
    // The cast keeps the subtraction signed. On a monitor that starts at 1920 and is 1920 wide, a
    // window of 800 lands at 1920 + 1120 / 2 = 2480. A window of 2000 gives 1920 - 40 = 1880 and
    // hangs over both edges evenly; in unsigned 32-bit arithmetic the difference would wrap to a
    // huge number.
    return start + (static_cast<std::int64_t>(span) - inner) / 2;
  };
  window.setOuterPosition(
      {static_cast<std::int32_t>(middle(monitor->position.x, monitor->size.width, size.width)),
       static_cast<std::int32_t>(middle(monitor->position.y, monitor->size.height, size.height))});
  return nullptr;
}

void toggleMaximize(Window& window) {
  window.setMaximized(!window.isMaximized());
}

// The drag region's double click: a window the user may not resize keeps its size.
void internalToggleMaximize(Window& window) {
  // On a window that cannot be resized this does nothing, yet the page still gets null and no
  // error. The plain `toggle_maximize` command has no such check.
  if (window.isResizable()) toggleMaximize(window);
}

// The settings a page request turns on or off with a boolean `value`.
struct SwitchCommand {
  std::string_view command;
  platform::WindowSwitch which;
};

// Adding a switch takes a row here and a larger array size; `withSwitches` makes the command.
// `Visible` is not listed because `show` and `hide` take no boolean and set it with a fixed value.
constexpr std::array<SwitchCommand, 16> kSwitchCommands = {{
    {"set_resizable", platform::WindowSwitch::Resizable},
    {"set_decorations", platform::WindowSwitch::Decorated},
    {"set_maximizable", platform::WindowSwitch::Maximizable},
    {"set_minimizable", platform::WindowSwitch::Minimizable},
    {"set_closable", platform::WindowSwitch::Closable},
    {"set_enabled", platform::WindowSwitch::Enabled},
    {"set_fullscreen", platform::WindowSwitch::Fullscreen},
    {"set_always_on_top", platform::WindowSwitch::AlwaysOnTop},
    {"set_always_on_bottom", platform::WindowSwitch::AlwaysOnBottom},
    {"set_skip_taskbar", platform::WindowSwitch::SkipTaskbar},
    {"set_visible_on_all_workspaces", platform::WindowSwitch::VisibleOnAllWorkspaces},
    {"set_content_protected", platform::WindowSwitch::ContentProtected},
    {"set_shadow", platform::WindowSwitch::Shadow},
    {"set_ignore_cursor_events", platform::WindowSwitch::IgnoreCursorEvents},
    {"set_cursor_visible", platform::WindowSwitch::CursorVisible},
    {"set_cursor_grab", platform::WindowSwitch::CursorGrab},
}};

// Makes the handler for one row: `which` is fixed when the table is built, and `on` comes from the
// request.
CommandSpec switching(platform::WindowSwitch which) {
  return windowValueCommand<bool>(
      [which](Window& window, bool on) { return fromPlatform(window.set(which, on)); });
}

// The edge or corner to drag comes from the page as a name or value that must read as a
// `ResizeDirection`; otherwise no drag begins.
Result startResizeDragging(Invocation& call, Window& window) {
  auto direction = Arguments(call).required<platform::ResizeDirection>("value");
  if (!direction) return std::unexpected(direction.error());
  return fromPlatform(window.startResizeDragging(*direction));
}

}  // namespace

// Stands outside the unnamed namespace because the web-view service registers it as well, under
// `create_webview_window`. The whole options record is read before the app is asked to create
// anything.
CommandResult createWindowFromOptions(Invocation& call) {
  auto spec = Arguments(call).required<platform::WindowSpec>("options");
  if (!spec) return std::unexpected(spec.error());
  return fromPlatform(call.app.createWindow(*spec));
}

namespace {

CommandTable withSwitches(CommandTable table) {
  for (const SwitchCommand& entry : kSwitchCommands) {
    // The table owns its keys as strings, hence the copy from the view. No switch shares its name
    // with a row written out below, so the order of adding does not decide which handler is used.
    table.emplace(std::string(entry.command), switching(entry.which));
  }
  return table;
}

class WindowService final : public ServicePlugin {
 public:
  // The script is prepared once at construction and kept in `script_`; `pageScript` hands out a
  // copy.
  WindowService()
      : ServicePlugin("window"), script_(platformPageScript(page::scripts::kWindowDragRegion)) {}

  std::optional<std::string> pageScript() const override { return script_; }

  const CommandTable& commands() const override {
    // Evaluated from the inside out on the first call only, then shared. Names in the three groups
    // do not overlap; keep it so, since a second entry under a used name would not give two
    // handlers. A command listed here still needs a grant before a page can call it.
    static const CommandTable kCommands = withWindowSettings(withSwitches({
        {"get_all_windows", valueCommand(CommandThread::Main, allWindows)},
        {"scale_factor", reading(&Window::scaleFactor)},
        {"inner_position", reading(&Window::innerPosition)},
        {"outer_position", reading(&Window::outerPosition)},
        {"inner_size", reading(&Window::physicalInnerSize)},
        {"outer_size", reading(&Window::physicalOuterSize)},
        {"is_fullscreen", reading(&Window::isFullscreen)},
        {"is_minimized", reading(&Window::isMinimized)},
        {"is_maximized", reading(&Window::isMaximized)},
        {"is_focused", reading(&Window::isFocused)},
        {"is_decorated", reading(&Window::isDecorated)},
        {"is_resizable", reading(&Window::isResizable)},
        {"is_maximizable", reading(&Window::isMaximizable)},
        {"is_minimizable", reading(&Window::isMinimizable)},
        {"is_closable", reading(&Window::isClosable)},
        {"is_visible", reading(&Window::isVisible)},
        {"is_enabled", reading(&Window::isEnabled)},
        {"title", reading(&Window::title)},
        {"theme", reading(&Window::theme)},
        {"current_monitor", windowCommand(currentMonitor)},
        {"primary_monitor", windowCommand(primaryMonitor)},
        {"available_monitors", windowCommand(availableMonitors)},
        {"monitor_from_point", windowCommand(monitorFromPoint)},
        {"cursor_position", windowCommand(cursorPosition)},
        {"center", windowCommand(center)},
        {"maximize", acting([](Window& w) { w.setMaximized(true); })},
        {"unmaximize", acting([](Window& w) { w.setMaximized(false); })},
        {"minimize", acting([](Window& w) { w.setMinimized(true); })},
        {"unminimize", acting([](Window& w) { w.setMinimized(false); })},
        {"toggle_maximize", acting(toggleMaximize)},
        {"internal_toggle_maximize", acting(internalToggleMaximize)},
        // As if the close button was clicked: the page's close-request listeners may hold it.
        {"close", acting([](Window& w) { w.requestClose(); })},
        {"start_dragging",
         windowCommand([](Invocation&, Window& w) { return fromPlatform(w.startDragging()); })},
        {"start_resize_dragging", windowCommand(startResizeDragging)},
        {"create", valueCommand(CommandThread::Main, createWindowFromOptions)},
        // Not granted to the product's pages; there for a grant that admits them.
        {"set_title", windowValueCommand<std::string>(thenNull(
                          [](Window& w, const std::string& title) { w.setTitle(title); }))},
        {"set_size",
         windowValueCommand<SizeArgument>(thenNull([](Window& w, const SizeArgument& size) {
           // The scale is read when the command runs, as it changes when the window moves to
           // another screen. At 1.25, a logical 800 x 600 becomes 1000 x 750 pixels for the inner
           // area.
           w.setInnerSize(size.physical(w.scaleFactor()));
         }))},
        {"set_position",
         windowValueCommand<PositionArgument>(thenNull([](Window& w, const PositionArgument& at) {
           // Moves the outer frame, whereas `set_size` above sets the inner size, so the two do
           // not describe the same rectangle.
           w.setOuterPosition(at.physical(w.scaleFactor()));
         }))},
        {"hide", windowCommand([](Invocation&, Window& w) {
           // Goes through the switch so that a platform failure reaches the page.
           return fromPlatform(w.set(platform::WindowSwitch::Visible, false));
         })},
        {"show", windowCommand([](Invocation&, Window& w) {
           return fromPlatform(w.set(platform::WindowSwitch::Visible, true));
         })},
        {"set_focus", acting([](Window& w) { w.focus(); })},
        // At once, without a close request.
        {"destroy", acting([](Window& w) { w.destroy(); })},
    }));
    return kCommands;
  }

 private:
  std::string script_;
};

}  // namespace

std::unique_ptr<ServicePlugin> makeWindowService() {
  return std::make_unique<WindowService>();
}

}  // namespace zora::services::core
