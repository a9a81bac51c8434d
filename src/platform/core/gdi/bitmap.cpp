// Bitmap creation and the device rows of a bitmap. Monochrome rows are the device
// format of the pattern file; colour rows are 32-bit pixels in memory order.
#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

#include "platform/core/gdi/objects.h"

using namespace platform::gdi;

namespace {

constexpr DWORD kInfoHeaderSize = 40;

bool ValidSize(LONG w, LONG h) {
  return w > 0 && h > 0 && w <= kMaxBitmapSide && h <= kMaxBitmapSide &&
         std::int64_t{w} * h <= kMaxBitmapPixels;
}

std::optional<Format> FormatOf(UINT planes, UINT bitsPerPixel) {
  if (planes != 1) return std::nullopt;
  if (bitsPerPixel == 1) return Format::Mono;
  if (bitsPerPixel == 32) return Format::Colour;
  return std::nullopt;
}

// A bitmap with every pixel clear (black); none for a bad size or without memory.
std::optional<Bitmap> Blank(Format format, LONG w, LONG h) {
  if (!ValidSize(w, h)) return std::nullopt;
  try {
    Bitmap bitmap;
    bitmap.format = format;
    bitmap.width = static_cast<int>(w);
    bitmap.height = static_cast<int>(h);
    const auto pixels = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    if (format == Format::Mono) {
      bitmap.mono.assign(static_cast<std::size_t>(bitmap.widthBytes()) * bitmap.height, 0);
    } else {
      bitmap.colour.assign(pixels, 0);
    }
    return bitmap;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

std::uint8_t* RowBytes(Bitmap& bitmap, int y) {
  const auto offset = static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap.widthBytes());
  return bitmap.format == Format::Mono ? bitmap.mono.data() + offset
                                       : reinterpret_cast<std::uint8_t*>(bitmap.colour.data()) + offset;
}

// Copies the caller's rows, stride bytes apart (at least widthBytes), when given.
void CopyRows(Bitmap& bitmap, const void* bits, std::size_t stride) {
  if (!bits) return;
  const auto* rows = static_cast<const std::uint8_t*>(bits);
  const auto rowBytes = static_cast<std::size_t>(bitmap.widthBytes());
  for (int y = 0; y < bitmap.height; ++y) std::memcpy(RowBytes(bitmap, y), rows + y * stride, rowBytes);
}

HBITMAP Store(std::optional<Bitmap> bitmap) {
  return bitmap ? static_cast<HBITMAP>(Insert(std::move(*bitmap))) : nullptr;
}

// The pixels of a 1-bit bottom-up device-independent bitmap through its two-entry
// colour table.
void FillFromDib(Bitmap& bitmap, const BYTE* bits, const RGBQUAD (&table)[2]) {
  const std::uint32_t colours[2] = {
      (std::uint32_t{table[0].rgbRed} << 16) | (std::uint32_t{table[0].rgbGreen} << 8) | table[0].rgbBlue,
      (std::uint32_t{table[1].rgbRed} << 16) | (std::uint32_t{table[1].rgbGreen} << 8) | table[1].rgbBlue};
  const std::size_t stride = (static_cast<std::size_t>(bitmap.width) + 31) / 32 * 4;
  for (int y = 0; y < bitmap.height; ++y) {
    const BYTE* row = bits + static_cast<std::size_t>(bitmap.height - 1 - y) * stride;
    std::uint32_t* out = bitmap.colour.data() + static_cast<std::size_t>(y) * bitmap.width;
    for (int x = 0; x < bitmap.width; ++x) out[x] = colours[(row[x >> 3] >> (7 - (x & 7))) & 1u];
  }
}

bool IsOneBitDib(const BITMAPINFOHEADER& h) {
  return h.biSize == kInfoHeaderSize && h.biPlanes == 1 && h.biBitCount == 1 && h.biCompression == BI_RGB &&
         (h.biClrUsed == 0 || h.biClrUsed == 2);
}

}  // namespace

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  const auto format = FormatOf(planes, bitsPerPixel);
  if (!format) return nullptr;
  auto bitmap = Blank(*format, width, height);
  if (bitmap) CopyRows(*bitmap, bits, static_cast<std::size_t>(bitmap->widthBytes()));
  return Store(std::move(bitmap));
}

HBITMAP CreateBitmapIndirect(const BITMAP* bm, const void* bits) {
  if (!bm || bm->bmType != 0) return nullptr;
  const auto format = FormatOf(bm->bmPlanes, bm->bmBitsPixel);
  if (!format) return nullptr;
  auto bitmap = Blank(*format, bm->bmWidth, bm->bmHeight);
  // The caller's rows are bmWidthBytes apart: never fewer than a row holds.
  if (!bitmap || bm->bmWidthBytes < bitmap->widthBytes()) return nullptr;
  CopyRows(*bitmap, bits, static_cast<std::size_t>(bm->bmWidthBytes));
  return Store(std::move(bitmap));
}

// In the format of what the DC draws on: a lent surface's or a colour bitmap's colour,
// or monochrome for a memory DC still holding its first 1x1 bitmap.
HBITMAP CreateCompatibleBitmap(HDC handle, int width, int height) {
  const DeviceContext* dc = Find<DeviceContext>(handle);
  if (!dc) return nullptr;
  Format format = Format::Colour;
  if (!dc->surface) {
    const Bitmap* selected = Find<Bitmap>(dc->bitmap);
    if (!selected) return nullptr;
    format = selected->format;
  }
  return Store(Blank(format, width, height));
}

// Every DC here belongs to the true-colour screen, so the result is a colour
// bitmap whatever the DC holds.
HBITMAP CreateDIBitmap(HDC handle, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage) {
  if (!Find<DeviceContext>(handle) || !header || header->biSize != kInfoHeaderSize) return nullptr;
  auto bitmap = Blank(Format::Colour, header->biWidth, header->biHeight);
  if (!bitmap) return nullptr;
  if (init & CBM_INIT) {
    if (!bits || !info || usage != DIB_RGB_COLORS || !IsOneBitDib(info->bmiHeader) ||
        info->bmiHeader.biWidth != header->biWidth || info->bmiHeader.biHeight != header->biHeight) {
      return nullptr;
    }
    RGBQUAD table[2];
    // The caller's record holds both entries, more than the declared one.
    std::memcpy(table, info->bmiColors, sizeof table);
    FillFromDib(*bitmap, static_cast<const BYTE*>(bits), table);
  }
  return Store(std::move(bitmap));
}

LONG GetBitmapBits(HBITMAP handle, LONG count, void* bits) {
  Bitmap* bitmap = Find<Bitmap>(handle);
  if (!bitmap || !bits || count <= 0) return 0;
  const std::int64_t size = std::int64_t{bitmap->widthBytes()} * bitmap->height;
  const auto n = static_cast<std::size_t>(std::min<std::int64_t>(count, size));
  std::memcpy(bits, RowBytes(*bitmap, 0), n);
  return static_cast<LONG>(n);
}
