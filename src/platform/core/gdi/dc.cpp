/*
 * Makes and frees drawing contexts, swaps the objects selected into them and turns a DC handle
 * into pixels to draw on. A DC has either a lent surface or a selected bitmap, and TargetOf hides
 * that difference from transfers, fills and GetPixel. Selecting updates the bitmap's selectedIn
 * and the brush counts, which DeleteObject reads to refuse objects in use. Both ways of freeing a
 * DC therefore run Deselect before Erase.
 */
#include "platform/core/gdi/dc.h"

#include <algorithm>

#include "platform/core/backend.h"
#include "platform/core/gdi/palette.h"

namespace platform::gdi {
namespace {

HDC NewDC(std::shared_ptr<SurfaceLender> surface, HBITMAP bitmap) {
  DeviceContext dc;
  dc.surface = std::move(surface);
  dc.bitmap = bitmap;
  // The stock brush and palette are taken without raising their selections; DeleteObject answers
  // for stock objects before it looks at that count.
  dc.brush = StockBrush();
  dc.palette = StockPalette();
  if (!dc.brush || !dc.palette || (!dc.surface && !bitmap)) return nullptr;
  return static_cast<HDC>(Insert(std::move(dc)));
}

// Lets go of every object the DC holds, before the DC itself goes.
void Deselect(const DeviceContext& dc) {
  // The stock bitmap can sit in many DCs at once, so it has no single holder to clear.
  if (Bitmap* bitmap = Find<Bitmap>(dc.bitmap); bitmap && !IsStock(dc.bitmap)) bitmap->selectedIn = nullptr;
  if (Brush* brush = Find<Brush>(dc.brush)) --brush->selections;
  if (Palette* palette = Find<Palette>(dc.palette)) --palette->selections;
}

HGDIOBJ SelectBitmap(HDC handle, DeviceContext& dc, HBITMAP bitmap) {
  Bitmap* incoming = Find<Bitmap>(bitmap);
  if (dc.surface || !incoming) return nullptr;  // only memory DCs hold bitmaps
  // This has to come before the selectedIn test: a bitmap already held by this DC would otherwise
  // be refused as in use.
  if (bitmap == dc.bitmap) return bitmap;
  const bool stock = IsStock(bitmap);
  if (!stock && incoming->selectedIn) return nullptr;  // one DC at a time
  if (Bitmap* outgoing = Find<Bitmap>(dc.bitmap); outgoing && !IsStock(dc.bitmap)) outgoing->selectedIn = nullptr;
  if (!stock) incoming->selectedIn = handle;
  HBITMAP previous = dc.bitmap;
  dc.bitmap = bitmap;
  return previous;
}

HGDIOBJ SelectBrush(DeviceContext& dc, HBRUSH brush) {
  Brush* incoming = Find<Brush>(brush);
  if (!incoming) return nullptr;
  // Raised before the old brush is lowered, so choosing the brush already held leaves its count
  // unchanged.
  ++incoming->selections;
  if (Brush* outgoing = Find<Brush>(dc.brush)) --outgoing->selections;
  HBRUSH previous = dc.brush;
  dc.brush = brush;
  return previous;
}

}  // namespace

HDC CreateSurfaceDC(std::shared_ptr<SurfaceLender> lender) { return lender ? NewDC(std::move(lender), nullptr) : nullptr; }

SurfaceLender* LenderOf(HDC handle) {
  const DeviceContext* dc = Find<DeviceContext>(handle);
  return dc ? dc->surface.get() : nullptr;
}

bool DeleteSurfaceDC(HDC handle) {
  if (!LenderOf(handle)) return false;
  // Deselect reads the DC inside its table record, so it has to run before Erase frees that
  // record.
  Deselect(*Find<DeviceContext>(handle));
  Erase(handle);
  return true;
}

// The view points straight at the pixels of the lender or the bitmap and owns nothing, so callers
// get a fresh target for each operation and do not keep it.
std::optional<DrawTarget> TargetOf(HDC handle) {
  const DeviceContext* dc = Find<DeviceContext>(handle);
  if (!dc) return std::nullopt;
  DrawTarget target;
  target.dc = dc;
  if (dc->surface) {
    const std::optional<SurfaceLender::Pixels> pixels = dc->surface->pixels();
    if (!pixels) return std::nullopt;
    target.lender = dc->surface.get();
    target.view = {Format::Colour, pixels->width, pixels->height, nullptr, pixels->words, pixels->width};
    return target;
  }
  Bitmap* bitmap = Find<Bitmap>(dc->bitmap);
  if (!bitmap) return std::nullopt;
  target.view.format = bitmap->format;
  target.view.width = bitmap->width;
  target.view.height = bitmap->height;
  if (bitmap->format == Format::Mono) {
    target.view.mono = bitmap->mono.data();
    // Monochrome rows are stepped in bytes, colour rows in pixels: a width of 20 gives a stride of
    // 4 here and of 20 in the other branch.
    target.view.stride = bitmap->widthBytes();
  } else {
    target.view.colour = bitmap->colour.data();
    target.view.stride = bitmap->width;
  }
  return target;
}

void MarkDrawn(const DrawTarget& target, const RECT& box) {
  if (target.lender && box.left < box.right && box.top < box.bottom) target.lender->drawn(box);
}

}  // namespace platform::gdi

using namespace platform::gdi;

HDC CreateCompatibleDC(HDC handle) {
  // Every DC is compatible with the screen; a null handle stands for it.
  if (handle && !Find<DeviceContext>(handle)) return nullptr;
  return NewDC(nullptr, StockBitmap());
}

BOOL DeleteDC(HDC handle) {
  const DeviceContext* dc = Find<DeviceContext>(handle);
  if (!dc || dc->surface) return FALSE;  // a window's DC goes back with ReleaseDC
  Deselect(*dc);
  Erase(handle);
  return TRUE;
}

HGDIOBJ SelectObject(HDC handle, HGDIOBJ obj) {
  DeviceContext* dc = Find<DeviceContext>(handle);
  if (!dc) return nullptr;
  if (Find<Bitmap>(obj)) return SelectBitmap(handle, *dc, static_cast<HBITMAP>(obj));
  if (Find<Brush>(obj)) return SelectBrush(*dc, static_cast<HBRUSH>(obj));
  return nullptr;  // palettes go through SelectPalette
}

namespace {

// Sets one of a DC's two colours and gives the one it replaces.
COLORREF ReplaceColour(HDC handle, COLORREF DeviceContext::*field, COLORREF color) {
  DeviceContext* dc = Find<DeviceContext>(handle);
  if (!dc) return CLR_INVALID;
  const COLORREF previous = dc->*field;
  // The colour is stored as given and resolved only when something is drawn, so a palette selected
  // later still affects it.
  dc->*field = color;
  return previous;
}

}  // namespace

COLORREF SetTextColor(HDC handle, COLORREF color) { return ReplaceColour(handle, &DeviceContext::text, color); }

COLORREF SetBkColor(HDC handle, COLORREF color) {
  return ReplaceColour(handle, &DeviceContext::background, color);
}

COLORREF GetPixel(HDC handle, int x, int y) {
  const auto target = TargetOf(handle);
  if (!target) return CLR_INVALID;
  const PixelView& v = target->view;
  if (x < 0 || y < 0 || x >= v.width || y >= v.height) return CLR_INVALID;
  if (v.format == Format::Colour) return ColorRefOf(v.colour[y * v.stride + x]);
  // The leftmost pixel is the top bit of its byte: x = 10 reads byte 1 of the row, shifted right
  // by 5.
  const bool set = (v.mono[y * v.stride + (x >> 3)] >> (7 - (x & 7))) & 1u;
  return set ? 0xFFFFFFu : 0x000000u;
}

int GetDeviceCaps(HDC handle, int index) {
  if (!Find<DeviceContext>(handle)) return 0;
  switch (index) {
    case RASTERCAPS: return platform::CurrentBackend().rasterCaps();
    // A palette display reports 8, although the colour pixels drawn on here stay 32-bit.
    case BITSPIXEL: return PaletteDisplay() ? 8 : 32;
    case HORZRES: {
      const RECT r = platform::CurrentBackend().desktopRect();
      return r.right - r.left;
    }
    case VERTRES: {
      const RECT r = platform::CurrentBackend().desktopRect();
      return r.bottom - r.top;
    }
    default: return 0;
  }
}
