#pragma once
// The monitors and the pointer as GDK reports them, turned into physical pixels.

#include "platform/window.h"

typedef struct _GdkDevice GdkDevice;

namespace zora::platform::gtk {

class GdkScreenView final : public Screen {
 public:
  std::vector<Monitor> monitors() const override;
  std::optional<Monitor> primaryMonitor() const override;
  CursorPosition cursorPosition() const override;
};

// The pointer of the default seat, in logical desktop coordinates.
struct PointerState {
  GdkDevice* device = nullptr;  // owned by the seat
  int x = 0;
  int y = 0;
  bool primaryButtonHeld = false;
};

PointerState pointerState();

}  // namespace zora::platform::gtk
