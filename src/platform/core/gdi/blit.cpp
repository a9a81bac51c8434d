// Block transfers and fills through DCs: clipping to both surfaces, the colours of
// the format conversions, and where surface DCs drew.
#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "platform/core/gdi/dc.h"
#include "platform/core/gdi/palette.h"

using namespace platform::gdi;

namespace {

// Only these three raster operations are carried out; for any other code the empty result makes
// BitBlt return FALSE.
std::optional<Rop> RopOf(DWORD rop) {
  switch (rop) {
    case SRCCOPY: return Rop::Copy;
    case SRCAND: return Rop::And;
    case SRCPAINT: return Rop::Paint;
    default: return std::nullopt;
  }
}

// Rows first..first+count of a view, copied so that a transfer within one surface
// reads what was there before it began.
struct RowCopy {
  // Only the vector matching the source's format is filled, and view points into it, so the
  // RowCopy has to outlive every use of its view.
  std::vector<std::uint8_t> mono;
  std::vector<std::uint32_t> colour;
  PixelView view;
};

void CopyRowsOf(const PixelView& src, int first, int count, RowCopy& copy) {
  copy.view = src;
  copy.view.height = count;
  // The stride counts bytes in a monochrome view and whole pixels in a colour one, so n is a
  // number of vector elements in both cases.
  const auto n = static_cast<std::size_t>(src.stride) * static_cast<std::size_t>(count);
  if (src.format == Format::Mono) {
    copy.mono.assign(src.mono + first * src.stride, src.mono + first * src.stride + n);
    copy.view.mono = copy.mono.data();
  } else {
    copy.colour.assign(src.colour + first * src.stride, src.colour + first * src.stride + n);
    copy.view.colour = copy.colour.data();
  }
}

}  // namespace

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int sx, int sy, DWORD rop) {
  const auto op = RopOf(rop);
  const auto d = TargetOf(dest);
  const auto s = TargetOf(src);
  if (!op || !d || !s) return FALSE;
  if (width <= 0 || height <= 0) return TRUE;

  // The box in destination coordinates, cut to both surfaces (64-bit: no overflow).
  const std::int64_t offsetX = std::int64_t{sx} - x, offsetY = std::int64_t{sy} - y;
  // offsetX turns a destination column into a source column, so -offsetX is where source column 0
  // lands. With x = 10 and sx = -3 the offset is -13, left becomes 13 and srcX 0: the three
  // columns without a source are skipped.
  const std::int64_t left = std::max({std::int64_t{x}, std::int64_t{0}, -offsetX});
  const std::int64_t top = std::max({std::int64_t{y}, std::int64_t{0}, -offsetY});
  const std::int64_t right =
      std::min({std::int64_t{x} + width, std::int64_t{d->view.width}, s->view.width - offsetX});
  const std::int64_t bottom =
      std::min({std::int64_t{y} + height, std::int64_t{d->view.height}, s->view.height - offsetY});
  if (left >= right || top >= bottom) return TRUE;

  const int w = static_cast<int>(right - left), h = static_cast<int>(bottom - top);
  const int dx = static_cast<int>(left), dy = static_cast<int>(top);
  int srcX = static_cast<int>(left + offsetX), srcY = static_cast<int>(top + offsetY);

  // The source's background is resolved in the source DC's palette, the other two colours in the
  // destination's.
  const Conversion conversion{ResolveColor(*s->dc, s->dc->background), ResolveColor(*d->dc, d->dc->background),
                              ResolveColor(*d->dc, d->dc->text)};
  PixelView source = s->view;
  RowCopy copy;
  // Both views share pixels here, so an overlapping transfer could overwrite rows before reading
  // them. Only the h rows needed are copied, which is why the source row restarts at 0.
  if (source.data() == d->view.data()) {
    try {
      CopyRowsOf(source, srcY, h, copy);
    } catch (const std::bad_alloc&) {
      return FALSE;
    }
    source = copy.view;
    srcY = 0;
  }
  Blit(d->view, dx, dy, source, srcX, srcY, w, h, *op, conversion);
  MarkDrawn(*d, RECT{dx, dy, dx + w, dy + h});
  return TRUE;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH handle) {
  const auto target = TargetOf(dc);
  const Brush* brush = Find<Brush>(handle);
  if (!target || !brush || !rect) return 0;
  // A rect of (-5, 2, 10, 8) on an 8x6 target becomes (0, 2, 8, 6). One that is inverted or wholly
  // outside draws nothing and still returns 1.
  const RECT box{std::max<LONG>(rect->left, 0), std::max<LONG>(rect->top, 0),
                 std::min<LONG>(rect->right, target->view.width), std::min<LONG>(rect->bottom, target->view.height)};
  if (box.left < box.right && box.top < box.bottom) {
    Fill(target->view, box, ResolveColor(*target->dc, brush->colour));
    MarkDrawn(*target, box);
  }
  return 1;
}
