/*
 * Keeps bitmaps, brushes, palettes and DCs as records in the shared handle table, and deletes or
 * describes them for callers. Lookups go through RecordOf, which asks for the Gdi kind, and Find
 * then narrows the result to one type. Stock objects are made on first use and carry a flag that
 * DeleteObject checks before it looks at selections. Erase checks neither the flag nor the
 * selections, so its callers must have settled both.
 */
#include "platform/core/gdi/objects.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include "platform/core/handles/handle_table.h"

namespace platform::gdi {
namespace {

// An object as the one handle table holds it.
struct GdiRecord {
  Object object;
  bool stock = false;
};

GdiRecord* RecordOf(const void* handle) { return Handles().find<GdiRecord>(HandleKind::Gdi, HandleValue(handle)); }

void* InsertStock(Object object) {
  void* handle = Insert(std::move(object));
  // Insert stores its records as not stock, so the flag is set afterwards through the new handle;
  // the test covers an Insert that gave none.
  if (GdiRecord* rec = RecordOf(handle)) rec->stock = true;
  return handle;
}

// The platform's 20 static colours, as the default palette holds them.
Palette DefaultPalette() {
  static constexpr std::uint32_t kRgb[20] = {
      0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080,
      0xC0C0C0, 0xC0DCC0, 0xA6CAF0, 0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000,
      0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  Palette palette;
  for (std::uint32_t rgb : kRgb) {
    // Each value splits into red, green and blue: 0xA6CAF0 gives A6, CA and F0. The flags stay 0,
    // so no entry is marked PC_RESERVED.
    palette.entries.push_back({static_cast<BYTE>(rgb >> 16), static_cast<BYTE>(rgb >> 8),
                               static_cast<BYTE>(rgb), 0});
  }
  return palette;
}

// None for a colour bitmap too wide for the 16-bit row length.
std::optional<BITMAP> DescribeBitmap(const Bitmap& bitmap) {
  // At four bytes a pixel, 8191 colour pixels make 32764 bytes and fit, while 8192 make 32768 and
  // do not.
  if (bitmap.widthBytes() > INT16_MAX) return std::nullopt;
  BITMAP bm{};
  bm.bmType = 0;
  bm.bmWidth = static_cast<std::int16_t>(bitmap.width);
  bm.bmHeight = static_cast<std::int16_t>(bitmap.height);
  bm.bmWidthBytes = static_cast<std::int16_t>(bitmap.widthBytes());
  bm.bmPlanes = 1;
  bm.bmBitsPixel = bitmap.format == Format::Mono ? 1 : 32;
  bm.bmBits = 0;
  return bm;
}

// Copies as much of the description as the caller has room for.
int CopyOut(const void* description, int length, int size, void* out) {
  // Without a buffer the caller learns the full length; with a short one it gets the first size
  // bytes and that number back.
  if (!out) return length;
  if (size <= 0) return 0;
  const int n = std::min(size, length);
  std::memcpy(out, description, static_cast<std::size_t>(n));
  return n;
}

}  // namespace

void* Insert(Object object) {
  try {
    auto rec = std::make_unique<GdiRecord>(GdiRecord{std::move(object), false});
    return MakeHandle<void*>(Handles().add(HandleKind::Gdi, std::move(rec)));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

Object* FindObject(const void* handle) {
  GdiRecord* rec = RecordOf(handle);
  // The pointer leads into the table's own record, so it must not be used after Erase on the same
  // handle.
  return rec ? &rec->object : nullptr;
}

void Erase(const void* handle) {
  if (RecordOf(handle)) Handles().remove(HandleKind::Gdi, HandleValue(handle));
}

bool IsStock(const void* handle) {
  const GdiRecord* rec = RecordOf(handle);
  return rec && rec->stock;
}

HBITMAP StockBitmap() {
  // One pixel still takes two bytes, since MonoWidthBytes(1) is 16 / 16 * 2 = 2.
  static void* const handle = InsertStock(Bitmap{Format::Mono, 1, 1, std::vector<std::uint8_t>(2, 0), {}, nullptr});
  return static_cast<HBITMAP>(handle);
}

HBRUSH StockBrush() {
  static void* const handle = InsertStock(Brush{0xFFFFFF, 0});
  return static_cast<HBRUSH>(handle);
}

HPALETTE StockPalette() {
  static void* const handle = InsertStock(DefaultPalette());
  return static_cast<HPALETTE>(handle);
}

}  // namespace platform::gdi

using namespace platform::gdi;

BOOL DeleteObject(HGDIOBJ obj) {
  Object* object = FindObject(obj);
  // A DC is refused here because it must first let go of its objects, which DeleteDC and
  // DeleteSurfaceDC see to.
  if (!object || std::holds_alternative<DeviceContext>(*object)) return FALSE;
  if (IsStock(obj)) return TRUE;  // as on the platform: accepted, kept
  // An object still selected into a DC stays: the DC would be left without it.
  if (const auto* bitmap = std::get_if<Bitmap>(object); bitmap && bitmap->selectedIn) return FALSE;
  if (const auto* brush = std::get_if<Brush>(object); brush && brush->selections > 0) return FALSE;
  if (const auto* palette = std::get_if<Palette>(object); palette && palette->selections > 0) return FALSE;
  Erase(obj);
  return TRUE;
}

int GetObject(HGDIOBJ obj, int size, void* out) {
  if (const Bitmap* bitmap = Find<Bitmap>(obj)) {
    const auto bm = DescribeBitmap(*bitmap);
    return bm ? CopyOut(&*bm, sizeof *bm, size, out) : 0;
  }
  if (const Palette* palette = Find<Palette>(obj)) {
    // CreatePalette admits at most 256 entries, so the count fits a WORD.
    const WORD count = static_cast<WORD>(palette->entries.size());
    return CopyOut(&count, sizeof count, size, out);
  }
  return 0;  // brushes and DCs have no description here
}
