#pragma once
// Icons in the desktop's status area (the tray), each with an optional menu, and what the user
// does with them. Main thread only.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/menu_model.h"
#include "platform/window.h"

namespace zora::platform {

enum class MouseButton { Left, Right, Middle };
enum class ButtonState { Up, Down };

struct TrayRect {
  PhysicalPosition position;
  PhysicalSize size;
  bool operator==(const TrayRect&) const = default;
};

struct TrayEvent {
  enum class Type { Click, DoubleClick, Enter, Move, Leave };
  Type type = Type::Click;
  CursorPosition position;                    // the pointer, in physical pixels of the desktop
  TrayRect rect;                              // the icon's area
  MouseButton button = MouseButton::Left;     // Click and DoubleClick
  ButtonState buttonState = ButtonState::Up;  // Click
  bool operator==(const TrayEvent&) const = default;
};

// Everything an icon starts with; all optional.
struct TraySpec {
  std::string id;
  std::optional<RgbaImage> icon;  // complete pixels (RgbaImage::isComplete)
  std::shared_ptr<MenuNode> menu;
  std::optional<std::string> tooltip;
  std::optional<std::string> title;
  std::optional<std::filesystem::path> tempDirPath;
  bool iconAsTemplate = false;
  bool menuOnLeftClick = true;
};

class TrayIcon {
 public:
  virtual ~TrayIcon() = default;
  virtual void setIcon(std::optional<RgbaImage> icon) = 0;
  virtual void setMenu(std::shared_ptr<MenuNode> menu) = 0;
  virtual void setTooltip(std::optional<std::string> tooltip) = 0;
  virtual void setTitle(std::optional<std::string> title) = 0;
  virtual void setVisible(bool visible) = 0;
  virtual void setTempDirPath(std::optional<std::filesystem::path> path) = 0;
  virtual void setIconAsTemplate(bool asTemplate) = 0;
  virtual void setShowMenuOnLeftClick(bool onLeft) = 0;
};

// What the user did with an icon; runs as a loop job of its own.
using TrayListener = std::function<void(const TrayEvent& event)>;

}  // namespace zora::platform
