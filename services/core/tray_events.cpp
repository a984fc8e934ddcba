/*
 * Turns a platform tray event into the JSON object sent to the page. The fields common to all
 * events come first, and the ordered JSON type keeps them in the order written here.
 */
#include "services/core/tray_events.h"

#include "services/core/window_shapes.h"

namespace zora::services::tray {
namespace {

using platform::TrayEvent;

const char* typeName(TrayEvent::Type type) {
  switch (type) {
    case TrayEvent::Type::Click:
      return "Click";
    case TrayEvent::Type::DoubleClick:
      return "DoubleClick";
    case TrayEvent::Type::Enter:
      return "Enter";
    case TrayEvent::Type::Move:
      return "Move";
    case TrayEvent::Type::Leave:
      return "Leave";
  }
  // Reached only by a value outside the enumerators; the switch has no default, so a compiler can
  // warn about a new type left out.
  return "";
}

const char* buttonName(platform::MouseButton button) {
  switch (button) {
    case platform::MouseButton::Left:
      return "Left";
    case platform::MouseButton::Right:
      return "Right";
    case platform::MouseButton::Middle:
      return "Middle";
  }
  return "";
}

}  // namespace

nlohmann::ordered_json eventJson(const std::string& trayId, const TrayEvent& event) {
  nlohmann::ordered_json json{
      {"type", typeName(event.type)},
      {"id", trayId},
      {"position", toJson(event.position)},
      {"rect", {{"position", toJson(event.rect.position)}, {"size", toJson(event.rect.size)}}},
  };
  // Both click kinds name their button, but only a single click also tells whether it went up or
  // down.
  if (event.type == TrayEvent::Type::Click || event.type == TrayEvent::Type::DoubleClick) {
    json["button"] = buttonName(event.button);
  }
  if (event.type == TrayEvent::Type::Click) {
    json["buttonState"] = event.buttonState == platform::ButtonState::Up ? "Up" : "Down";
  }
  return json;
}

}  // namespace zora::services::tray
