// Graphics: device-independent and device bitmaps, drawing contexts, block
// transfers, colours, brushes, logical palettes and device capabilities.
#pragma once
#include "platform/types.h"

// Raster operations
#define SRCCOPY 0x00CC0020u
#define SRCAND 0x008800C6u
#define SRCPAINT 0x00EE0086u

// CreateDIBitmap
#define CBM_INIT 4
#define DIB_RGB_COLORS 0
#define BI_RGB 0

// GetDeviceCaps
#define RASTERCAPS 38
#define RC_PALETTE 0x0100
#define BITSPIXEL 12
#define HORZRES 8
#define VERTRES 10

// GetPixel outside the drawing surface, SetTextColor/SetBkColor without a DC
#define CLR_INVALID 0xFFFFFFFFu

// Palette entry flags
#define PC_RESERVED 0x01

#define RGB(r, g, b) \
  (static_cast<COLORREF>(static_cast<BYTE>(r) | (static_cast<WORD>(static_cast<BYTE>(g)) << 8) | \
                         (static_cast<DWORD>(static_cast<BYTE>(b)) << 16)))
#define PALETTERGB(r, g, b) (0x02000000u | RGB(r, g, b))
#define GetRValue(c) (static_cast<BYTE>((c) & 0xFF))
#define GetGValue(c) (static_cast<BYTE>(((c) >> 8) & 0xFF))
#define GetBValue(c) (static_cast<BYTE>(((c) >> 16) & 0xFF))

// The platform's 14-byte bitmap description (packed, as stored in files).
#pragma pack(push, 1)
struct BITMAP {
  std::int16_t bmType;
  std::int16_t bmWidth;
  std::int16_t bmHeight;
  std::int16_t bmWidthBytes;
  BYTE bmPlanes;
  BYTE bmBitsPixel;
  std::uint32_t bmBits;  // 32-bit field of the stored form; see CreateBitmapIndirect
};
#pragma pack(pop)
static_assert(sizeof(BITMAP) == 14);

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

struct PALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
};

struct LOGPALETTE {
  WORD palVersion;
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];
};

HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj);
// FALSE for an object still selected into a DC; stock objects are kept.
BOOL DeleteObject(HGDIOBJ obj);
int GetObject(HGDIOBJ obj, int size, void* out);
int GetDeviceCaps(HDC dc, int index);

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
// bmBits of the description is ignored; the pixel rows are passed beside it, since
// a 32-bit field cannot hold a pointer here.
HBITMAP CreateBitmapIndirect(const BITMAP* bm, const void* bits);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// A colour bitmap (the screen's format) from a 1-bit DIB with its 2-entry table.
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage);
LONG GetBitmapBits(HBITMAP bitmap, LONG count, void* bits);

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int sx, int sy, DWORD rop);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetPixel(HDC dc, int x, int y);

HBRUSH CreateSolidBrush(COLORREF color);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);

HPALETTE CreatePalette(const LOGPALETTE* palette);
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
// Entries newly mapped: all of the DC's palette when the screen does not hold it
// since the last realisation, else 0; always 0 on a true-colour screen.
UINT RealizePalette(HDC dc);
BOOL AnimatePalette(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
