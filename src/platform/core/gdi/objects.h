// The drawing engine's objects. Bitmaps, brushes, palettes and drawing contexts
// take their handles from the layer's one generation-checked handle table
// (handles/handle_table.h), as windows do, so that a deleted, foreign or mistyped
// handle never reaches an object.
#pragma once
#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "platform/gdi.h"

namespace platform::gdi {

enum class Format { Mono, Colour };

// The largest bitmap side the 16-bit BITMAP description can hold, and a bound on
// the pixels of one bitmap (a whole large virtual desktop still fits).
inline constexpr int kMaxBitmapSide = 32767;
inline constexpr std::int64_t kMaxBitmapPixels = std::int64_t{1} << 26;

// Bytes per row of a monochrome device bitmap: rows end on a 16-bit boundary.
constexpr int MonoWidthBytes(int width) { return (width + 15) / 16 * 2; }

struct Bitmap {
  Format format = Format::Mono;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> mono;     // MonoWidthBytes(width) per row, top row first
  std::vector<std::uint32_t> colour;  // 0x00RRGGBB, top row first
  HDC selectedIn = nullptr;           // the one memory DC holding it (not for stock)

  int widthBytes() const { return format == Format::Mono ? MonoWidthBytes(width) : width * 4; }
};

struct Brush {
  COLORREF colour = 0;  // as given: plain or palette-relative
  int selections = 0;   // DCs that hold it
};

struct Palette {
  std::vector<PALETTEENTRY> entries;
  int selections = 0;
};

class SurfaceLender;  // dc.h

struct DeviceContext {
  std::shared_ptr<SurfaceLender> surface;  // what a surface DC draws on; null for a memory DC
  HBITMAP bitmap = nullptr; // memory DC only
  HBRUSH brush = nullptr;
  HPALETTE palette = nullptr;
  COLORREF text = 0x000000;
  COLORREF background = 0xFFFFFF;
};

using Object = std::variant<Bitmap, Brush, Palette, DeviceContext>;

// Stores the object and gives its handle; null when the table is full.
void* Insert(Object object);
// The live object of a handle; null for anything else.
Object* FindObject(const void* handle);
// Frees the slot of a live handle.
void Erase(const void* handle);
// Stock objects are shared by every DC and never deleted.
bool IsStock(const void* handle);

template <class T>
T* Find(const void* handle) {
  Object* object = FindObject(handle);
  return object ? std::get_if<T>(object) : nullptr;
}

// The stock objects a new DC starts with: a 1x1 monochrome bitmap (memory DCs), a
// white brush and the default palette of 20 static colours.
HBITMAP StockBitmap();
HBRUSH StockBrush();
HPALETTE StockPalette();

}  // namespace platform::gdi
