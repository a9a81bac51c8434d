// The pattern canvas: a 416 x 400 monochrome bottom-up bitmap in memory, its header,
// and the copy of a canvas region into a frame bitmap.
#include "patterns/canvas.h"

#include <cstring>
#include <new>

#include "shell/NKVL.h"

const unsigned char DIBOrder[8] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};

namespace {

// The header is followed by two colour entries, one more than BITMAPINFO declares.
constexpr std::size_t kHeaderBytes = sizeof(BITMAPINFOHEADER) + 2 * sizeof(RGBQUAD);

}  // namespace

BITMAPINFO* MainWindow::CreateDIB() {
  BYTE* block = new (std::nothrow) BYTE[kHeaderBytes];
  if (!block) return nullptr;
  auto* info = new (block) BITMAPINFO{};
  BITMAPINFOHEADER& h = info->bmiHeader;
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = DIBW;
  h.biHeight = DIBH;  // positive: bottom-up rows
  h.biPlanes = 1;
  h.biBitCount = 1;
  h.biCompression = BI_RGB;
  h.biSizeImage = 0;
  h.biXPelsPerMeter = 3000;
  h.biYPelsPerMeter = 3000;
  h.biClrUsed = 0;
  h.biClrImportant = 0;
  const RGBQUAD colours[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};  // black, white
  std::memcpy(block + sizeof(BITMAPINFOHEADER), colours, sizeof colours);
  return info;
}

void ReleaseDIB(BITMAPINFO* info) {
  if (!info) return;
  info->~BITMAPINFO();
  delete[] reinterpret_cast<BYTE*>(info);
}

void MainWindow::ClearDIB(BYTE* bitmap) { std::memset(bitmap, 0, kCanvasBytes); }

void MainWindow::PutPixel(BYTE* bitmap, int x, int y) {
  // Every caller stays inside the canvas; the check keeps a stray point harmless.
  if (x < 0 || x >= DIBW || y < 0 || y >= DIBH) return;
  bitmap[kCanvasRowBytes * y + x / 8] |= DIBOrder[x % 8];
}

void MainWindow::DIBToBitmap(BITMAPINFO* dibinfo, BYTE* dib, HDC dc, HBITMAP bitmap, int w, int h) {
  // The canvas becomes a device bitmap (white where a bit is set); the colour to
  // monochrome copy turns the source background colour, white, into set bits.
  HBITMAP whole = CreateDIBitmap(dc, &dibinfo->bmiHeader, CBM_INIT, dib, dibinfo, DIB_RGB_COLORS);
  HDC source = CreateCompatibleDC(dc);
  HDC target = CreateCompatibleDC(dc);
  HGDIOBJ keptSource = SelectObject(source, whole);
  HGDIOBJ keptTarget = SelectObject(target, bitmap);
  // The bottom h rows of the bottom-up image are the canvas rows h-1 down to 0.
  bool copied = whole && source && target && bitmap &&
                BitBlt(target, 0, 0, w, h, source, 0, DIBH - h, SRCCOPY);
  SelectObject(source, keptSource);
  SelectObject(target, keptTarget);
  DeleteObject(whole);
  DeleteDC(source);
  DeleteDC(target);
  // A frame that could not be made is offered as no bitmap, which ends the file
  // being written at the last complete record instead of storing a wrong one.
  SaveBitmap(copied ? bitmap : nullptr);
}
