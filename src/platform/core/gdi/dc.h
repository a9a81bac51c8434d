// Drawing contexts: where a DC's drawing goes (a window's surface, or the bitmap
// selected into a memory DC).
#pragma once
#include <optional>

#include "platform/core/gdi/objects.h"
#include "platform/core/gdi/raster.h"

namespace platform::gdi {

struct DrawTarget {
  const DeviceContext* dc = nullptr;
  PixelView view;
  HWND window = nullptr;  // a window DC: what is drawn is marked dirty there
};

// Null for a handle that is no DC, or a window DC whose window is gone.
std::optional<DrawTarget> TargetOf(HDC dc);

// Records that a box of the target (clipped to it, possibly empty) was drawn.
void MarkDrawn(const DrawTarget& target, const RECT& box);

}  // namespace platform::gdi
