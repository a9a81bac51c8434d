// The pattern canvas: header, pixel setting and the copy into frame bitmaps.
#include <gtest/gtest.h>

#include <cstring>

#include "pattern_support.h"

namespace nkvl_test {
namespace {

TEST(Canvas, HeaderDescribesBottomUpMonochromeCanvas) {
  Harness w;
  BITMAPINFO* info = w.CreateDIB();
  ASSERT_NE(info, nullptr);
  const BITMAPINFOHEADER& h = info->bmiHeader;
  EXPECT_EQ(h.biSize, 40u);
  EXPECT_EQ(h.biWidth, 416);
  // A positive height marks the rows as bottom-up, so canvas row 0 is the lowest line of the
  // picture; the row flip in the copy tests below follows from this sign.
  EXPECT_EQ(h.biHeight, 400);
  EXPECT_EQ(h.biPlanes, 1);
  EXPECT_EQ(h.biBitCount, 1);
  EXPECT_EQ(h.biCompression, 0u);
  EXPECT_EQ(h.biSizeImage, 0u);
  EXPECT_EQ(h.biXPelsPerMeter, 3000);
  EXPECT_EQ(h.biYPelsPerMeter, 3000);
  EXPECT_EQ(h.biClrUsed, 0u);
  EXPECT_EQ(h.biClrImportant, 0u);
  BYTE colours[8];
  std::memcpy(colours, reinterpret_cast<const BYTE*>(info) + 40, sizeof colours);
  // Two colour entries in blue, green, red, reserved order: index 0 is black and index 1 white, so
  // a set canvas bit stands for a white pixel.
  const BYTE expected[8] = {0, 0, 0, 0, 255, 255, 255, 0};
  EXPECT_EQ(std::memcmp(colours, expected, 8), 0);
  ReleaseDIB(info);
}

TEST(Canvas, PutPixelOrsMostSignificantBitFirst) {
  Harness w;
  Canvas c;
  w.PutPixel(c.data(), 7, 3);
  w.PutPixel(c.data(), 8, 3);
  w.PutPixel(c.data(), 8, 3);  // twice: still set
  // A row takes 416 / 8 = 52 bytes. x = 7 is the last bit of the row's byte 0 (0x01), x = 8 the
  // first bit of byte 1 (0x80).
  EXPECT_EQ(c.bytes[52 * 3], 0x01);
  EXPECT_EQ(c.bytes[52 * 3 + 1], 0x80);
  w.PutPixel(c.data(), 415, 399);
  EXPECT_EQ(c.bytes[kCanvasBytes - 1], 0x01);
  // Points off the canvas are ignored, not written beside it.
  for (auto [x, y] : {std::pair{-1, 0}, {416, 0}, {0, -1}, {0, 400}}) w.PutPixel(c.data(), x, y);
  EXPECT_EQ(ReachOf(c).count, 3);
  w.ClearDIB(c.data());
  EXPECT_EQ(ReachOf(c).count, 0);
}

// Each case lights canvas pixels and lists the frame pixels that must come out lit.
struct CopyCase {
  const char* name;
  int w, h;
  std::vector<std::pair<int, int>> canvas;
  std::vector<std::pair<int, int>> frame;
};

// Frame rows run top-down, so canvas row y lands on frame row h - 1 - y: in a 30-row frame row 0
// goes to 29, in a 400-row frame row 200 goes to 199.
TEST(Canvas, DIBToBitmapFlipsRowsAndKeepsOnlyTheRegion) {
  const CopyCase cases[] = {
      {"cleared canvas", 40, 30, {}, {}},
      {"bottom-left", 40, 30, {{0, 0}}, {{0, 29}}},
      {"top-right", 40, 30, {{39, 29}}, {{39, 0}}},
      {"outside the region", 40, 30, {{40, 0}, {0, 30}, {415, 399}}, {}},
      {"whole canvas, odd width", 415, 400, {{414, 399}, {3, 200}}, {{414, 0}, {3, 199}}},
  };
  Harness w;
  BITMAPINFO* info = w.CreateDIB();
  HDC dc = GetDC(w.hWnd);
  for (const CopyCase& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas;
    for (auto [x, y] : c.canvas) w.PutPixel(canvas.data(), x, y);
    const std::vector<BYTE> before = canvas.bytes;
    HBITMAP b = CreateBitmap(c.w, c.h, 1, 1, nullptr);
    ASSERT_NE(b, nullptr);
    w.DIBToBitmap(info, canvas.data(), dc, b, c.w, c.h);
    EXPECT_EQ(canvas.bytes, before) << "the canvas is only read";
    Frame f = ReadFrame(b);
    ASSERT_EQ(f.bm.bmWidth, c.w);
    std::vector<std::pair<int, int>> lit;
    // The scan goes row by row from the top, so a case must list its frame pixels in that order
    // for the vectors to compare equal.
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x)
        if (f.lit(x, y)) lit.emplace_back(x, y);
    EXPECT_EQ(lit, c.frame);
    DeleteObject(b);
  }
  ReleaseDC(w.hWnd, dc);
  ReleaseDIB(info);
}

}  // namespace
}  // namespace nkvl_test
