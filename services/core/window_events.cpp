/*
 * Turns what happens to a native window into named events with JSON payloads and picks the
 * listeners that get them. Two fixed tables drive it: one maps a window event to its name and to
 * whether it is a drag, the other maps a phase of a file drag to its window event. A file drag
 * goes through the second table, gets its payload and then takes the same way out as other window
 * events. Creation events skip the target filter.
 */
#include "services/core/window_events.h"

#include <algorithm>
#include <array>
#include <vector>

#include "bridge/json_text.h"
#include "services/core/window_shapes.h"

namespace zora::services::core {
namespace {

struct WindowEventInfo {
  WindowEventKind kind;
  std::string_view name;
  bool isDrag;
};

// Holds one row for each `WindowEventKind`. A new kind needs a row here and a larger array size,
// because `describe` relies on finding it.
constexpr std::array<WindowEventInfo, 12> kWindowEvents = {{
    {WindowEventKind::Resize, "native://resize", false},
    {WindowEventKind::Move, "native://move", false},
    {WindowEventKind::CloseRequested, "native://close-requested", false},
    {WindowEventKind::Destroyed, "native://destroyed", false},
    {WindowEventKind::Focus, "native://focus", false},
    {WindowEventKind::Blur, "native://blur", false},
    {WindowEventKind::ScaleChange, "native://scale-change", false},
    {WindowEventKind::ThemeChanged, "native://theme-changed", false},
    {WindowEventKind::DragEnter, "native://drag-enter", true},
    {WindowEventKind::DragOver, "native://drag-over", true},
    {WindowEventKind::DragDrop, "native://drag-drop", true},
    {WindowEventKind::DragLeave, "native://drag-leave", true},
}};

// Dereferences the search result without comparing it to the end, which is valid only while every
// kind has its row.
const WindowEventInfo& describe(WindowEventKind kind) {
  return *std::ranges::find(kWindowEvents, kind, &WindowEventInfo::kind);
}

// The targets that stand for the window itself.
std::vector<EventTarget> windowTargets(const std::string& label) {
  return {{EventTarget::Kind::Window, label}, {EventTarget::Kind::WebviewWindow, label}};
}

// Built through the JSON library so that quotes or backslashes in a label are escaped; the label
// main gives {"label":"main"}.
std::string labelPayload(const std::string& label) {
  return jsonText(nlohmann::ordered_json{{"label", label}});
}

struct FileDragEvent {
  platform::FileDrag::Phase phase;
  WindowEventKind kind;
  bool hasPaths;
};

constexpr std::array<FileDragEvent, 4> kFileDragEvents = {{
    {platform::FileDrag::Phase::Enter, WindowEventKind::DragEnter, true},
    {platform::FileDrag::Phase::Over, WindowEventKind::DragOver, false},
    {platform::FileDrag::Phase::Drop, WindowEventKind::DragDrop, true},
    {platform::FileDrag::Phase::Leave, WindowEventKind::DragLeave, false},
}};

nlohmann::ordered_json fileDragPayload(const FileDragEvent& event, const platform::FileDrag& drag) {
  if (event.phase == platform::FileDrag::Phase::Leave) return nullptr;
  // The key `paths` is there in all three remaining phases, but while dragging over the window its
  // value is null; only entering and dropping list the files.
  return {{"paths", event.hasPaths ? nlohmann::ordered_json(drag.paths) : nullptr},
          {"position", toJson(drag.position)}};
}

}  // namespace

std::string_view windowEventName(WindowEventKind kind) {
  return describe(kind).name;
}

void emitWindowEvent(EventSystem& events, const std::string& windowLabel, WindowEventKind kind,
                     const std::string& payloadJson, bool carriesWebview) {
  const WindowEventInfo& info = describe(kind);
  // Both conditions must hold for the wide filter. A resize goes to the window's own targets
  // whatever `carriesWebview` says, and so does a drag over a window without a web view.
  const TargetFilter filter = info.isDrag && carriesWebview
                                  ? filterFor({EventTarget::Kind::AnyLabel, windowLabel})
                                  : TargetFilter(windowTargets(windowLabel));
  events.emitFiltered(info.name, payloadJson, filter);
}

void emitFileDrag(EventSystem& events, const std::string& windowLabel,
                  const platform::FileDrag& drag) {
  const FileDragEvent& event =
      *std::ranges::find(kFileDragEvents, drag.phase, &FileDragEvent::phase);
  // Leaves `carriesWebview` at its default of true, so file drags reach every target with this
  // label.
  emitWindowEvent(events, windowLabel, event.kind, jsonText(fileDragPayload(event, drag)));
}

// Asks about the same two targets that `emitWindowEvent` uses for a close request, so a page that
// counts as holding the window is also one that receives the event.
bool closeRequestHeld(const EventSystem& events, const std::string& windowLabel) {
  return events.hasPageListener(windowEventName(WindowEventKind::CloseRequested),
                                windowTargets(windowLabel));
}

void emitWindowCreated(EventSystem& events, const std::string& label) {
  // Sent without a filter, so a listener need not know the new label beforehand; it learns it from
  // the payload.
  events.emit("native://window-created", labelPayload(label));
}

void emitWebviewCreated(EventSystem& events, const std::string& label) {
  events.emit("native://webview-created", labelPayload(label));
}

}  // namespace zora::services::core
