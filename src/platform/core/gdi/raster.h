// Pixel kernels of the drawing engine: block transfers with raster operations and
// fills on plain pixel buffers, monochrome (1 bit, leftmost pixel in the top bit)
// or colour (32-bit 0x00RRGGBB). Callers clip; every box given here lies inside
// the buffers.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/core/gdi/objects.h"

namespace platform::gdi {

struct PixelView {
  Format format = Format::Colour;
  int width = 0;
  int height = 0;
  std::uint8_t* mono = nullptr;     // Format::Mono
  std::uint32_t* colour = nullptr;  // Format::Colour
  std::ptrdiff_t stride = 0;        // in bytes (mono) or pixels (colour)

  const void* data() const { return format == Format::Mono ? static_cast<const void*>(mono) : colour; }
};

enum class Rop { Copy, And, Paint };

// How pixels change format on the way. Colour to monochrome: a pixel equal to
// sourceBackground becomes a set bit, any other a clear bit. Monochrome to colour:
// a set bit becomes setColour, a clear bit clearColour. All 0x00RRGGBB.
struct Conversion {
  std::uint32_t sourceBackground = 0;
  std::uint32_t setColour = 0;
  std::uint32_t clearColour = 0;
};

// dst box (dx, dy, w, h) = dst <rop> src box (sx, sy, w, h). The views must not
// share pixels.
void Blit(const PixelView& dst, int dx, int dy, const PixelView& src, int sx, int sy, int w, int h,
          Rop rop, const Conversion& conversion);

// Fills the box with a colour (0x00RRGGBB); a monochrome view takes the nearer of
// black and white.
void Fill(const PixelView& dst, const RECT& box, std::uint32_t colour);

constexpr std::uint32_t PixelOf(COLORREF c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
constexpr COLORREF ColorRefOf(std::uint32_t pixel) {
  return ((pixel & 0xFF) << 16) | (pixel & 0xFF00) | ((pixel >> 16) & 0xFF);
}

}  // namespace platform::gdi
