#include "platform/core/gdi/palette.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "platform/core/backend.h"
#include "platform/core/gdi/raster.h"

namespace platform::gdi {
namespace {

constexpr WORD kPaletteVersion = 0x300;
constexpr COLORREF kPaletteRelative = 0x02000000;

// The palette whose entries the screen holds since the last realisation.
HPALETTE g_realized = nullptr;

std::uint32_t Nearest(const Palette& palette, COLORREF colour) {
  const int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
  const PALETTEENTRY* best = &palette.entries.front();
  int bestDistance = std::numeric_limits<int>::max();
  for (const PALETTEENTRY& e : palette.entries) {
    const int dr = e.peRed - r, dg = e.peGreen - g, db = e.peBlue - b;
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = &e;
    }
  }
  return (std::uint32_t{best->peRed} << 16) | (std::uint32_t{best->peGreen} << 8) | best->peBlue;
}

}  // namespace

void ForgetRealizedPalette() { g_realized = nullptr; }

bool PaletteDisplay() { return (CurrentBackend().rasterCaps() & RC_PALETTE) != 0; }

std::uint32_t ResolveColor(const DeviceContext& dc, COLORREF colour) {
  if ((colour & 0xFF000000u) == kPaletteRelative && PaletteDisplay()) {
    const Palette* palette = Find<Palette>(dc.palette);
    if (palette && !palette->entries.empty()) return Nearest(*palette, colour);
  }
  return PixelOf(colour & 0xFFFFFFu);
}

}  // namespace platform::gdi

using namespace platform::gdi;

HPALETTE CreatePalette(const LOGPALETTE* logical) {
  if (!logical || logical->palVersion != kPaletteVersion) return nullptr;
  const WORD count = logical->palNumEntries;
  if (count < 1 || count > 256) return nullptr;
  try {
    Palette palette;
    palette.entries.resize(count);
    // The caller's record holds count entries, more than the declared one.
    std::memcpy(palette.entries.data(), logical->palPalEntry, count * sizeof(PALETTEENTRY));
    return static_cast<HPALETTE>(Insert(std::move(palette)));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// There is no competition for the screen's palette here, so forceBackground has no
// effect.
HPALETTE SelectPalette(HDC handle, HPALETTE palette, BOOL) {
  DeviceContext* dc = Find<DeviceContext>(handle);
  Palette* incoming = Find<Palette>(palette);
  if (!dc || !incoming) return nullptr;
  ++incoming->selections;
  if (Palette* outgoing = Find<Palette>(dc->palette)) --outgoing->selections;
  HPALETTE previous = dc->palette;
  dc->palette = palette;
  return previous;
}

// The count of entries newly mapped into the screen's palette: all entries of a
// palette that the screen does not hold since the last realisation, else 0. The
// default palette's static colours are always held; a true-colour screen maps
// nothing.
UINT RealizePalette(HDC handle) {
  const DeviceContext* dc = Find<DeviceContext>(handle);
  if (!dc || !PaletteDisplay() || IsStock(dc->palette) || dc->palette == g_realized) return 0;
  const Palette* palette = Find<Palette>(dc->palette);
  if (!palette) return 0;
  g_realized = dc->palette;
  return static_cast<UINT>(palette->entries.size());
}

// Only entries created with PC_RESERVED change, as on the platform.
BOOL AnimatePalette(HPALETTE handle, UINT start, UINT count, const PALETTEENTRY* entries) {
  Palette* palette = Find<Palette>(handle);
  if (!palette || IsStock(handle) || !entries) return FALSE;
  const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{start} + count, palette->entries.size());
  for (std::uint64_t i = start; i < end; ++i) {
    PALETTEENTRY& e = palette->entries[i];
    if (!(e.peFlags & PC_RESERVED)) continue;
    const PALETTEENTRY& given = entries[i - start];
    e.peRed = given.peRed;
    e.peGreen = given.peGreen;
    e.peBlue = given.peBlue;
  }
  return TRUE;
}

UINT GetPaletteEntries(HPALETTE handle, UINT start, UINT count, PALETTEENTRY* entries) {
  const Palette* palette = Find<Palette>(handle);
  if (!palette) return 0;
  const std::size_t size = palette->entries.size();
  if (!entries) return static_cast<UINT>(size);
  if (start >= size) return 0;
  const std::size_t n = std::min<std::size_t>(count, size - start);
  std::copy_n(palette->entries.begin() + static_cast<std::ptrdiff_t>(start), n, entries);
  return static_cast<UINT>(n);
}
