#pragma once
// The events the native side emits about a window ("native://resize", "native://close-requested",
// ...), the rule by which a page holds back a close request, and the creation events of windows
// and web views.

#include <string>
#include <string_view>

#include "platform/window.h"
#include "services/core/event_system.h"

namespace zora::services::core {

enum class WindowEventKind {
  Resize,
  Move,
  CloseRequested,
  Destroyed,
  Focus,
  Blur,
  ScaleChange,
  ThemeChanged,
  DragEnter,
  DragOver,
  DragDrop,
  DragLeave,
};

std::string_view windowEventName(WindowEventKind kind);

// Emits a window's event to the listeners of that window (its "Window" and "WebviewWindow"
// targets, and "Any"). Drag events of a window that carries a web view go to every target with
// the window's label instead.
void emitWindowEvent(EventSystem& events, const std::string& windowLabel, WindowEventKind kind,
                     const std::string& payloadJson, bool carriesWebview = true);

// Files dragged over the window: "native://drag-enter" with the paths and the position,
// "native://drag-over" with the position only, "native://drag-drop" with both, and
// "native://drag-leave" with null.
void emitFileDrag(EventSystem& events, const std::string& windowLabel,
                  const platform::FileDrag& drag);

// Whether a page listens to the window's close request with the window's own target; a
// listener with the target "Any" does not count. Such a page decides whether the window closes.
bool closeRequestHeld(const EventSystem& events, const std::string& windowLabel);

// "native://window-created" and "native://webview-created", with the new label.
void emitWindowCreated(EventSystem& events, const std::string& label);
void emitWebviewCreated(EventSystem& events, const std::string& label);

}  // namespace zora::services::core
