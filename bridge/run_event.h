#pragma once
// Lifecycle events of the running application, passed to every service in registration order
// and then to the product's callback.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/window.h"

namespace zora {

namespace run_event {

struct Ready {};

// Raised when the last window is gone (no code) or a service asks to exit (with its code).
// A listener may set `prevented` to keep the application running.
struct ExitRequested {
  std::optional<int> code;
  bool prevented = false;
};

struct Exit {};

struct WindowEvent {
  enum class Kind {
    CloseRequested,
    Destroyed,
    Resized,
    Moved,
    Focused,
    Blurred,
    ScaleFactorChanged,
    ThemeChanged,
  };
  std::string label;
  Kind kind;
  // For a close request: a listener that holds the window open (the page decides) sets this.
  bool prevented = false;
  // What changed, for the kinds that carry it. Sizes and positions in physical pixels.
  std::optional<platform::PhysicalSize> size;  // Resized, ScaleFactorChanged: the inner size
  std::optional<platform::PhysicalPosition> position;  // Moved
  std::optional<double> scaleFactor;                   // ScaleFactorChanged
  std::optional<platform::Theme> theme;                // ThemeChanged
};

struct Reopen {
  bool hasVisibleWindows = false;
};

struct Opened {
  std::vector<std::string> urls;
};

}  // namespace run_event

using RunEvent = std::variant<run_event::Ready, run_event::ExitRequested, run_event::Exit,
                              run_event::WindowEvent, run_event::Reopen, run_event::Opened>;

}  // namespace zora
