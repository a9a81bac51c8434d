/*
 * Copies and fills boxes of pixels in monochrome or colour buffers, converting between the two
 * where the formats differ. Blit turns the raster operation into a type once, and BlitWith then
 * picks a row routine for each row from the two formats. Fill shares the monochrome row routine.
 * Nothing here clips or checks bounds, so boxes must already lie inside their views.
 */
#include "platform/core/gdi/raster.h"

#include <cstring>
#include <type_traits>

namespace platform::gdi {
namespace {

// The raster operations on pixels or bits alike.
struct CopyOp {
  static constexpr std::uint32_t apply(std::uint32_t, std::uint32_t s) { return s; }
};
struct AndOp {
  static constexpr std::uint32_t apply(std::uint32_t d, std::uint32_t s) { return d & s; }
};
struct PaintOp {
  static constexpr std::uint32_t apply(std::uint32_t d, std::uint32_t s) { return d | s; }
};

// Hands f an empty object whose type carries the operation, so the inner loops are compiled per
// operation and do not switch per pixel. A new Rop value needs a case here, or it draws nothing.
template <class F>
void WithRop(Rop rop, F&& f) {
  switch (rop) {
    case Rop::Copy: f(CopyOp{}); break;
    case Rop::And: f(AndOp{}); break;
    case Rop::Paint: f(PaintOp{}); break;
  }
}

unsigned BitAt(const std::uint8_t* row, int x) { return (row[x >> 3] >> (7 - (x & 7))) & 1u; }

// One monochrome destination row; sourceBit(i) gives the source bit of pixel i.
template <class Op, class SourceBit>
void MonoRow(std::uint8_t* row, int dx, int n, SourceBit sourceBit) {
  for (int i = 0; i < n; ++i) {
    const int x = dx + i;
    // Pixel 10 is mask 0x20 in byte 1. Only that bit is rewritten, so neighbours outside the box
    // keep their values.
    const auto mask = static_cast<std::uint8_t>(0x80u >> (x & 7));
    std::uint8_t& byte = row[x >> 3];
    const unsigned result = Op::apply((byte & mask) ? 1u : 0u, sourceBit(i)) & 1u;
    byte = result ? static_cast<std::uint8_t>(byte | mask) : static_cast<std::uint8_t>(byte & ~mask);
  }
}

// The hot path of frame painting: one colour row from a monochrome row, whole
// source bytes at a time, without branches per pixel.
template <class Op>
void MonoToColourRow(std::uint32_t* d, const std::uint8_t* s, int sx, int n, std::uint32_t set,
                     std::uint32_t clear) {
  const std::uint32_t diff = set ^ clear;
  // 0u - bit is all ones for a set bit and 0 for a clear one, so the result is clear ^ diff, which
  // equals set, or clear itself.
  auto pixel = [clear, diff](unsigned bit) { return clear ^ (diff & (0u - bit)); };
  int i = 0;
  int x = sx;
  // Single pixels up to the next source byte boundary, then whole bytes, then the rest: sx = 5 and
  // n = 20 split into 3, 16 and 1.
  for (; i < n && (x & 7) != 0; ++i, ++x) d[i] = Op::apply(d[i], pixel(BitAt(s, x)));
  for (; i + 8 <= n; i += 8, x += 8) {
    const unsigned byte = s[x >> 3];
    for (int k = 0; k < 8; ++k) d[i + k] = Op::apply(d[i + k], pixel((byte >> (7 - k)) & 1u));
  }
  for (; i < n; ++i, ++x) d[i] = Op::apply(d[i], pixel(BitAt(s, x)));
}

template <class Op>
void BlitWith(const PixelView& dst, int dx, int dy, const PixelView& src, int sx, int sy, int w, int h,
              const Conversion& cv) {
  for (int r = 0; r < h; ++r) {
    if (dst.format == Format::Colour) {
      std::uint32_t* d = dst.colour + (dy + r) * dst.stride + dx;
      if (src.format == Format::Mono) {
        // The monochrome pointer stays at the row's start and sx goes along separately, since a
        // box may begin in the middle of a byte.
        MonoToColourRow<Op>(d, src.mono + (sy + r) * src.stride, sx, w, cv.setColour, cv.clearColour);
      } else {
        const std::uint32_t* s = src.colour + (sy + r) * src.stride + sx;
        if constexpr (std::is_same_v<Op, CopyOp>) {
          // A plain copy needs no look at the destination. The width must not be negative, as the
          // cast would turn it into a huge length.
          std::memcpy(d, s, static_cast<std::size_t>(w) * sizeof *d);
        } else {
          for (int i = 0; i < w; ++i) d[i] = Op::apply(d[i], s[i]);
        }
      }
    } else {
      std::uint8_t* d = dst.mono + (dy + r) * dst.stride;
      if (src.format == Format::Mono) {
        const std::uint8_t* s = src.mono + (sy + r) * src.stride;
        MonoRow<Op>(d, dx, w, [s, sx](int i) { return BitAt(s, sx + i); });
      } else {
        const std::uint32_t* s = src.colour + (sy + r) * src.stride + sx;
        const std::uint32_t bg = cv.sourceBackground;
        // The whole 32-bit value is compared, so both sides need the same top byte to match.
        MonoRow<Op>(d, dx, w, [s, bg](int i) { return s[i] == bg ? 1u : 0u; });
      }
    }
  }
}

}  // namespace

void Blit(const PixelView& dst, int dx, int dy, const PixelView& src, int sx, int sy, int w, int h, Rop rop,
          const Conversion& conversion) {
  WithRop(rop, [&](auto op) { BlitWith<decltype(op)>(dst, dx, dy, src, sx, sy, w, h, conversion); });
}

void Fill(const PixelView& dst, const RECT& box, std::uint32_t colour) {
  // Right and bottom are exclusive, and an empty or inverted box draws nothing.
  const int w = box.right - box.left;
  for (int y = box.top; y < box.bottom; ++y) {
    if (dst.format == Format::Colour) {
      std::uint32_t* d = dst.colour + y * dst.stride + box.left;
      for (int i = 0; i < w; ++i) d[i] = colour;
    } else {
      const unsigned sum = ((colour >> 16) & 0xFF) + ((colour >> 8) & 0xFF) + (colour & 0xFF);
      // White when the channel average exceeds 127.5: 0x808080 sums to 384, and 768 > 765 sets the
      // bit, while 0x7F7F7F gives 762 and stays black.
      const unsigned bit = 2 * sum > 3 * 255 ? 1u : 0u;
      MonoRow<CopyOp>(dst.mono + y * dst.stride, box.left, w, [bit](int) { return bit; });
    }
  }
}

}  // namespace platform::gdi
