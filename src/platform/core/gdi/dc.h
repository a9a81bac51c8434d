// Drawing contexts: where a DC's drawing goes (the bitmap selected into a memory
// DC, or a surface lent to a surface DC).
#pragma once
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/core/gdi/objects.h"
#include "platform/core/gdi/raster.h"

namespace platform::gdi {

// The pixels a surface DC draws on, lent by their owner (the window manager lends
// a window's: user/window_dc.cpp). The DC asks for them each time it draws, since
// the owner may have resized or dropped them meanwhile, and says where it drew.
class SurfaceLender {
 public:
  struct Pixels {
    std::uint32_t* words;  // 0x00RRGGBB, row-major, width x height
    int width;
    int height;
  };
  virtual ~SurfaceLender() = default;
  // None while there are none to draw on: then nothing is drawn.
  virtual std::optional<Pixels> pixels() = 0;
  // A box of them was drawn: clipped to them, never empty.
  virtual void drawn(const RECT& box) = 0;
};

// A DC that draws on the lender's pixels; null when no handle is left.
HDC CreateSurfaceDC(std::shared_ptr<SurfaceLender> lender);
// The lender of a surface DC; null for a memory DC or a handle that is no DC.
SurfaceLender* LenderOf(HDC dc);
// Frees a surface DC and lets go of what it holds; false for any other handle.
bool DeleteSurfaceDC(HDC dc);

struct DrawTarget {
  const DeviceContext* dc = nullptr;
  PixelView view;
  SurfaceLender* lender = nullptr;  // a surface DC's: told where it drew
};

// Null for a handle that is no DC, or a surface DC whose lender has no pixels.
std::optional<DrawTarget> TargetOf(HDC dc);

// Records that a box of the target (clipped to it, possibly empty) was drawn.
void MarkDrawn(const DrawTarget& target, const RECT& box);

}  // namespace platform::gdi
