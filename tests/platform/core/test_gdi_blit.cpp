// Block transfers between monochrome and colour DCs, fills, and window DCs.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/core/user/presentation.h"
#include "platform/core/user/window_registry.h"
#include "platform/headless/headless_backend.h"
#include "test_gdi_support.h"

namespace {

using gdi_test::Bits;
using gdi_test::MemoryDC;
using nkvl_test::MonoBit;

// Checks block transfers, fills and drawing in window DCs by comparing whole surfaces with a
// simple pixel model. Rows of noise or a few chosen bits go into a source, BitBlt or FillRect
// moves them, and the result is read back through GetPixel, the bitmap's rows or the window's
// pixel surface. Text and background colours of the DCs steer conversions between monochrome and
// colour, so tests set them before each blit that depends on them. Window drawing also gathers a
// dirty box, which is emptied by presenting, so it must be cleared before a test measures it.
constexpr int kCanvasW = 416, kCanvasH = 400, kCanvasRow = 52;

// Owns a bottom-up 1-bit image together with the header and colour table that describe it. The
// rows are in storage order, so row 0 is the bottom line of the picture.
struct Canvas {
  BITMAPINFO* info;
  // 52 bytes hold exactly 416 pixels, and 52 is a multiple of both 2 and 4, so the rows need no
  // padding as a DIB or as a device bitmap. The whole canvas is 20800 bytes.
  std::vector<BYTE> bits = std::vector<BYTE>(kCanvasRow * kCanvasH, 0);

  // BITMAPINFO declares a single colour entry, but a 1-bit image needs two, so the block is sized
  // by hand and must be freed by the matching operator delete.
  Canvas() : info(static_cast<BITMAPINFO*>(::operator new(sizeof(BITMAPINFOHEADER) + 2 * sizeof(RGBQUAD)))) {
    // The positive height is what makes the rows bottom-up: the first stored row becomes the last
    // line of the device bitmap.
    info->bmiHeader = BITMAPINFOHEADER{40, kCanvasW, kCanvasH, 1, 1, BI_RGB, 0, 3000, 3000, 0, 0};
    // Bit 0 is black and bit 1 is white. White matters, because it is the default background
    // colour that turns back into set bits on the way to monochrome.
    const RGBQUAD table[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    std::memcpy(info->bmiColors, table, sizeof table);
  }
  ~Canvas() { ::operator delete(info); }
  // A copied info pointer would be freed twice, so copying is ruled out.
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  bool at(int x, int y) const { return MonoBit(bits, kCanvasRow, x, y); }
};

// The canvas-to-frame conversion exactly as the pattern builder makes it.
void CanvasToFrame(const Canvas& canvas, HDC reference, HBITMAP frame, int w, int h) {
  // The bits become a colour bitmap first; the later blit brings them back to one bit per pixel.
  HBITMAP device = CreateDIBitmap(reference, &canvas.info->bmiHeader, CBM_INIT, canvas.bits.data(), canvas.info,
                                  DIB_RGB_COLORS);
  // A failed ASSERT returns from this helper only; the calling test carries on.
  ASSERT_NE(device, nullptr);
  HDC source = CreateCompatibleDC(reference);
  HDC target = CreateCompatibleDC(reference);
  HGDIOBJ keptSource = SelectObject(source, device);
  HGDIOBJ keptTarget = SelectObject(target, frame);
  ASSERT_TRUE(keptSource && keptTarget);
  // The first h stored rows lie at the bottom of the device bitmap, so the source box starts at
  // 400 - h. With h = 100, frame row 0 reads device row 300, which is canvas row 399 - 300 = 99,
  // and frame row 99 reads canvas row 0. Neither DC has its colours changed, so white pixels equal
  // the source's background and become set bits.
  EXPECT_TRUE(BitBlt(target, 0, 0, w, h, source, 0, kCanvasH - h, SRCCOPY));
  // Both bitmaps must leave their DCs first: device could not be deleted while selected, and the
  // caller goes on to use frame.
  SelectObject(source, keptSource);
  SelectObject(target, keptTarget);
  EXPECT_TRUE(DeleteObject(device));
  EXPECT_TRUE(DeleteDC(source));
  EXPECT_TRUE(DeleteDC(target));
}

TEST(GdiBlit, CanvasBecomesAFrameFlippedVertically) {
  HWND window = gdi_test::MakeWindow(64, 48);
  HDC screen = GetDC(window);
  HDC memory = CreateCompatibleDC(screen);
  struct Size {
    int w, h;
  };
  for (HDC reference : {screen, memory}) {
    // 17 x 3 needs padded rows, and the full canvas size makes the source offset 0.
    for (const Size s : {Size{100, 100}, Size{80, 100}, Size{40, 40}, Size{17, 3}, Size{kCanvasW, kCanvasH}}) {
      SCOPED_TRACE(testing::Message() << s.w << "x" << s.h << (reference == screen ? " window" : " memory"));
      const int rowBytes = (s.w + 15) / 16 * 2;
      Canvas canvas;
      canvas.bits = nkvl_test::NoiseBytes(canvas.bits.size(), static_cast<std::uint32_t>(s.w * 7 + s.h));
      HBITMAP frame = CreateBitmap(s.w, s.h, 1, 1, nullptr);
      CanvasToFrame(canvas, reference, frame, s.w, s.h);
      const std::vector<BYTE> rows = Bits(frame);
      // Differences are summed so that a broken flip gives one failure and not up to 166400 of
      // them.
      int mismatches = 0;
      for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) mismatches += MonoBit(rows, rowBytes, x, y) != canvas.at(x, s.h - 1 - y);
      EXPECT_EQ(mismatches, 0);

      // Single pixels at the canvas corners land at the frame's opposite rows;
      // pixels beyond w or h never reach it.
      canvas.bits.assign(canvas.bits.size(), 0);
      nkvl_test::SetMonoBit(canvas.bits, kCanvasRow, 0, 0);
      nkvl_test::SetMonoBit(canvas.bits, kCanvasRow, s.w - 1, s.h - 1);
      // At the full canvas size there is no column or row beyond the box, and setting one would
      // touch a bit of another row or run past the buffer.
      if (s.w < kCanvasW) nkvl_test::SetMonoBit(canvas.bits, kCanvasRow, s.w, 0);
      if (s.h < kCanvasH) nkvl_test::SetMonoBit(canvas.bits, kCanvasRow, 0, s.h);
      CanvasToFrame(canvas, reference, frame, s.w, s.h);
      std::vector<BYTE> expected(rows.size(), 0);
      // Canvas pixel (0, 0) lands in the last frame row and (w - 1, h - 1) in row 0; x is
      // unchanged, so this is a flip and not a rotation. The frame still held noise, so equality
      // also shows that the copy clears bits.
      nkvl_test::SetMonoBit(expected, rowBytes, 0, s.h - 1);
      nkvl_test::SetMonoBit(expected, rowBytes, s.w - 1, 0);
      EXPECT_EQ(Bits(frame), expected);
      DeleteObject(frame);
    }
  }
  DeleteDC(memory);
  ReleaseDC(window, screen);
  DestroyWindow(window);
}

TEST(GdiBlit, CreateDIBitmapRejectsWhatItCannotRead) {
  HDC dc = CreateCompatibleDC(nullptr);
  Canvas canvas;
  // A separate copy lets the size header and the header inside the BITMAPINFO be spoiled
  // independently of each other.
  BITMAPINFOHEADER header = canvas.info->bmiHeader;
  EXPECT_EQ(CreateDIBitmap(dc, &header, CBM_INIT, canvas.bits.data(), canvas.info, 1), nullptr);  // palette indices
  EXPECT_EQ(CreateDIBitmap(dc, &header, CBM_INIT, nullptr, canvas.info, DIB_RGB_COLORS), nullptr);
  EXPECT_EQ(CreateDIBitmap(nullptr, &header, CBM_INIT, canvas.bits.data(), canvas.info, DIB_RGB_COLORS), nullptr);
  // Only the header describing the bits changes here; the copy passed as the size header still
  // says 1 bit.
  canvas.info->bmiHeader.biBitCount = 8;
  EXPECT_EQ(CreateDIBitmap(dc, &header, CBM_INIT, canvas.bits.data(), canvas.info, DIB_RGB_COLORS), nullptr);
  // Restored before the next case so that the zero height is the sole reason for refusal.
  canvas.info->bmiHeader.biBitCount = 1;
  header.biHeight = 0;
  EXPECT_EQ(CreateDIBitmap(dc, &header, CBM_INIT, canvas.bits.data(), canvas.info, DIB_RGB_COLORS), nullptr);
  // Without CBM_INIT only the size counts.
  HBITMAP blank = CreateDIBitmap(dc, &canvas.info->bmiHeader, 0, nullptr, nullptr, DIB_RGB_COLORS);
  ASSERT_NE(blank, nullptr);
  BITMAP bm{};
  GetObject(blank, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, kCanvasW);
  // The DC still holds its initial monochrome bitmap, yet the result is 32-bit: this call doesn't
  // follow the selection as CreateCompatibleBitmap does.
  EXPECT_EQ(bm.bmBitsPixel, 32);
  DeleteObject(blank);
  DeleteDC(dc);
}

TEST(GdiBlit, ConversionsGoThroughTextAndBackgroundColours) {
  // Monochrome to colour: set bits take the destination's background, clear bits
  // its text colour.
  const BYTE monoRows[2] = {0xA0, 0x00};  // 3 x 1: set, clear, set
  // 0xA0 is 1010 0000 in binary, so the first three pixels read 1, 0, 1.
  HBITMAP mono = CreateBitmap(3, 1, 1, 1, monoRows);
  HBITMAP colour = CreateBitmap(3, 1, 1, 32, nullptr);
  {
    MemoryDC m(mono), c(colour);
    // Two colours that are neither black nor white, so a plain bit-to-white copy could not pass.
    SetTextColor(c, RGB(1, 2, 3));
    SetBkColor(c, RGB(4, 5, 6));
    SetTextColor(m, RGB(9, 9, 9));  // the source's colours play no part
    SetBkColor(m, RGB(8, 8, 8));
    ASSERT_TRUE(BitBlt(c, 0, 0, 3, 1, m, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(c, 0, 0), RGB(4, 5, 6));
    EXPECT_EQ(GetPixel(c, 1, 0), RGB(1, 2, 3));
    EXPECT_EQ(GetPixel(c, 2, 0), RGB(4, 5, 6));

    // Colour to monochrome: exactly the pixels of the source's background colour
    // become set bits.
    SetBkColor(c, RGB(1, 2, 3));
    // Set to the colour of pixels 0 and 2 on purpose. If the destination's background were used
    // for the match, the result would be 1, 0, 1 and not the expected 0, 1, 0.
    SetBkColor(m, RGB(4, 5, 6));
    ASSERT_TRUE(BitBlt(m, 0, 0, 3, 1, c, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(m, 0, 0), 0x000000u);
    EXPECT_EQ(GetPixel(m, 1, 0), 0xFFFFFFu);
    EXPECT_EQ(GetPixel(m, 2, 0), 0x000000u);
    EXPECT_FALSE(BitBlt(m, 0, 0, 3, 1, c, 0, 0, 0x00660046u));  // a raster operation not provided
  }
  DeleteObject(mono);
  DeleteObject(colour);
}

// Field frames are painted with two blits: bk black/text white with SRCAND, then
// text black/bk the field colour with SRCPAINT.
void PaintFrame(HDC dc, int x, int y, int w, int h, HDC frame, COLORREF fcolor) {
  // For the AND pass a lit bit becomes black and an unlit bit white, which blanks the lit pixels
  // and keeps the rest. A lit pixel of 0x123456 goes to 0, an unlit one stays 0x123456.
  SetBkColor(dc, RGB(0, 0, 0));
  SetTextColor(dc, RGB(255, 255, 255));
  BitBlt(dc, x, y, w, h, frame, 0, 0, SRCAND);
  // For the OR pass unlit bits become black and change nothing, while lit bits add the field
  // colour to the 0 left by the first pass. The AND must come first, or the old pixel would mix
  // into the colour.
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkColor(dc, fcolor);
  BitBlt(dc, x, y, w, h, frame, 0, 0, SRCPAINT);
}

TEST(GdiBlit, FramePaintsExactlyItsLitPixelsInTheFieldColour) {
  struct Case {
    int caps;
    COLORREF fcolor;
    std::uint32_t painted;  // 0x00RRGGBB
  };
  // The palette holds the field colour; a nearby palette-relative colour resolves
  // to it on a palette display and stays itself elsewhere.
  const Case cases[] = {{0, PALETTERGB(255, 136, 0), 0xFF8800},
                        {0, PALETTERGB(250, 140, 3), 0xFA8C03},
                        {RC_PALETTE, PALETTERGB(250, 140, 3), 0xFF8800},
                        {RC_PALETTE, RGB(250, 140, 3), 0xFA8C03}};
  constexpr int kW = 120, kH = 90, kFrameW = 50, kFrameH = 40;
  struct Place {
    int x, y;
  };
  for (const Case& c : cases) {
    // One place lies fully inside, one hangs over the top left corner, and (90, 79) runs past the
    // right and bottom edges of the 120 x 90 window.
    for (const Place p : {Place{10, 20}, Place{-13, -7}, Place{kW - 30, kH - 11}}) {
      SCOPED_TRACE(testing::Message() << "caps " << c.caps << " colour " << std::hex << c.fcolor << std::dec
                                      << " at " << p.x << "," << p.y);
      platform::headless::Instance().caps = c.caps;
      HWND window = gdi_test::MakeWindow(kW, kH);
      platform::Surface& surface = platform::FindWindowRecord(window)->surface;
      const std::vector<BYTE> noise = nkvl_test::NoiseBytes(surface.pixels.size() * 4, 3);
      std::memcpy(surface.pixels.data(), noise.data(), noise.size());
      // Surface pixels are 0x00RRGGBB, so the noise in the unused top byte is removed before the
      // reference copy is taken.
      for (std::uint32_t& px : surface.pixels) px &= 0xFFFFFF;
      const std::vector<std::uint32_t> before(surface.pixels.begin(), surface.pixels.end());

      // 50 pixels round up to 4 words, 8 bytes a row.
      const int rowBytes = (kFrameW + 15) / 16 * 2;
      const std::vector<BYTE> rows = nkvl_test::NoiseBytes(rowBytes * kFrameH, 11);
      HBITMAP frame = CreateBitmap(kFrameW, kFrameH, 1, 1, rows.data());
      const PALETTEENTRY entries[3] = {{255, 136, 0, PC_RESERVED}, {0, 0, 255, PC_RESERVED}, {0, 255, 0, PC_RESERVED}};
      // LOGPALETTE already contains one entry, so room for two more makes three.
      LOGPALETTE* lp = static_cast<LOGPALETTE*>(::operator new(sizeof(LOGPALETTE) + 2 * sizeof(PALETTEENTRY)));
      lp->palVersion = 0x300;
      lp->palNumEntries = 3;
      std::memcpy(lp->palPalEntry, entries, sizeof entries);
      HPALETTE palette = CreatePalette(lp);
      ::operator delete(lp);

      HDC dc = GetDC(window);
      HPALETTE previous = SelectPalette(dc, palette, FALSE);
      {
        MemoryDC bitdc(frame, dc);
        // The dirty box gathers earlier drawing until it is presented; a leftover box would make
        // the exact comparison below fail.
        platform::PresentPending();  // start from no dirty box
        PaintFrame(dc, p.x, p.y, kFrameW, kFrameH, bitdc, c.fcolor);
      }
      const RECT dirty = platform::FindWindowRecord(window)->dirty;
      // The box should cover the visible part of the frame, not just the lit pixels. At (-13, -7)
      // that is 0, 0 to 37, 33; at (90, 79) it is 90, 79 to 120, 90.
      const RECT clipped{std::max(p.x, 0), std::max(p.y, 0), std::min(p.x + kFrameW, kW), std::min(p.y + kFrameH, kH)};
      EXPECT_EQ(dirty.left, clipped.left);
      EXPECT_EQ(dirty.top, clipped.top);
      EXPECT_EQ(dirty.right, clipped.right);
      EXPECT_EQ(dirty.bottom, clipped.bottom);

      int wrong = 0;
      for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
          const int fx = x - p.x, fy = y - p.y;
          const bool inFrame = fx >= 0 && fy >= 0 && fx < kFrameW && fy < kFrameH;
          const bool lit = inFrame && MonoBit(rows, rowBytes, fx, fy);
          const std::size_t i = static_cast<std::size_t>(y * kW + x);
          // Unlit and outside pixels must still equal the copy taken before painting, so stray
          // writes count as much as missing ones.
          wrong += surface.pixels[i] != (lit ? c.painted : before[i]);
        }
      }
      EXPECT_EQ(wrong, 0);
      // A palette can't be deleted while a DC holds it, so the earlier one goes back before
      // DeleteObject.
      SelectPalette(dc, previous, FALSE);
      ReleaseDC(window, dc);
      EXPECT_TRUE(DeleteObject(palette));
      EXPECT_TRUE(DeleteObject(frame));
      DestroyWindow(window);
    }
  }
}

// Every pixel of a transfer checked against a plain model of clipping: a pixel
// changes when it lies in the destination and its source pixel lies in the source.
TEST(GdiBlit, ClipsToBothSurfacesWhereverTheBoxLies) {
  struct Box {
    int x, y, w, h, sx, sy;
  };
  // The boxes overlap the borders of either surface, miss one entirely, have empty or negative
  // sizes, or use extreme coordinates. BitBlt is expected to succeed for each, even where no pixel
  // moves.
  const Box boxes[] = {
      {2, 3, 10, 8, 5, 4},        {-4, -3, 12, 10, 0, 0},          {20, 25, 20, 20, 0, 0},
      {0, 0, 15, 15, -5, -6},     {3, 3, 50, 50, 30, 18},          {100, 100, 5, 5, 0, 0},
      {0, 0, 5, 5, -10, 0},       {1, 1, INT_MAX, INT_MAX, 1, 1},  {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0},
      {5, 2, 9, 7, INT_MAX, 0},   {5, 5, 0, 3, 0, 0},              {5, 5, -3, 3, 0, 0},
      {7, 1, 20, 20, 3, 5}};
  // The widths are not multiples of 16, so monochrome rows have padding that clipping must not
  // mistake for pixels.
  constexpr int kDstW = 29, kDstH = 31, kSrcW = 37, kSrcH = 23;
  struct Pair {
    UINT dstBits, srcBits;
  };
  // Source and destination share a depth, so no colour conversion takes place and the model can
  // combine pixel values directly.
  for (const Pair pair : {Pair{32, 32}, Pair{1, 1}}) {
    for (DWORD rop : {SRCCOPY, SRCAND, SRCPAINT}) {
      for (const Box& b : boxes) {
        SCOPED_TRACE(testing::Message() << pair.dstBits << "bpp rop " << std::hex << rop << std::dec << " box " << b.x
                                        << "," << b.y << " " << b.w << "x" << b.h << " from " << b.sx << "," << b.sy);
        const auto noise = [](int w, int h, UINT bits, std::uint32_t seed) {
          // Monochrome rows are rounded up to 16 bits, 29 pixels taking 4 bytes; colour takes 4
          // bytes a pixel with no padding.
          const std::size_t bytes = bits == 1 ? static_cast<std::size_t>((w + 15) / 16 * 2 * h) : std::size_t(4) * w * h;
          std::vector<BYTE> v = nkvl_test::NoiseBytes(bytes, seed);
          if (bits == 32)
            for (std::size_t i = 3; i < v.size(); i += 4) v[i] = 0;
          return CreateBitmap(w, h, 1, bits, v.data());
        };
        HBITMAP dst = noise(kDstW, kDstH, pair.dstBits, 1);
        HBITMAP src = noise(kSrcW, kSrcH, pair.srcBits, 2);
        MemoryDC d(dst), s(src);
        std::vector<COLORREF> before(kDstW * kDstH);
        for (int y = 0; y < kDstH; ++y)
          for (int x = 0; x < kDstW; ++x) before[y * kDstW + x] = GetPixel(d, x, y);
        ASSERT_TRUE(BitBlt(d, b.x, b.y, b.w, b.h, s, b.sx, b.sy, rop));
        int wrong = 0;
        for (int y = 0; y < kDstH; ++y) {
          for (int x = 0; x < kDstW; ++x) {
            // Computed in 64 bits because 0 - INT_MIN is 2147483648, one more than an int can
            // hold. That value is not below the box width INT_MAX, so the model rightly leaves the
            // pixel alone.
            const std::int64_t u = std::int64_t{x} - b.x, v = std::int64_t{y} - b.y;
            const std::int64_t sx = b.sx + u, sy = b.sy + v;
            COLORREF expected = before[y * kDstW + x];
            // For the box at (-4, -3) with source origin (0, 0), destination (0, 0) has u = 4 and
            // v = 3 and so takes source pixel (4, 3): clipping the left or top edge must shift the
            // source as well.
            if (u >= 0 && v >= 0 && u < b.w && v < b.h && sx >= 0 && sy >= 0 && sx < kSrcW && sy < kSrcH) {
              const COLORREF sp = GetPixel(s, static_cast<int>(sx), static_cast<int>(sy));
              // Bitwise operations also serve monochrome, where GetPixel gives either 0 or
              // 0xFFFFFF.
              expected = rop == SRCCOPY ? sp : rop == SRCAND ? (expected & sp) : (expected | sp);
            }
            wrong += GetPixel(d, x, y) != expected;
          }
        }
        EXPECT_EQ(wrong, 0);
        DeleteObject(dst);
        DeleteObject(src);
      }
    }
  }
}

TEST(GdiBlit, OverlappingTransferWithinOneSurfaceReadsTheOldPixels) {
  for (UINT bits : {32u, 1u}) {
    SCOPED_TRACE(bits);
    // 20 monochrome pixels take 4 bytes a row, so 80 bytes are enough; at 32 bits the rows are 80
    // bytes each.
    const std::vector<BYTE> noise = nkvl_test::NoiseBytes(bits == 1 ? 4 * 20 : 4 * 20 * 20, 5);
    HBITMAP bitmap = CreateBitmap(20, 20, 1, bits, noise.data());
    MemoryDC dc(bitmap);
    std::vector<COLORREF> before(400);
    for (int i = 0; i < 400; ++i) before[i] = GetPixel(dc, i % 20, i / 20);
    // Pixel (3, 2) is written from (0, 0) and is itself the source for (6, 4). A plain
    // top-to-bottom copy would read it after it had been overwritten.
    ASSERT_TRUE(BitBlt(dc, 3, 2, 17, 18, dc, 0, 0, SRCCOPY));  // down and right
    int wrong = 0;
    for (int y = 2; y < 20; ++y)
      for (int x = 3; x < 20; ++x) wrong += GetPixel(dc, x, y) != before[(y - 2) * 20 + (x - 3)];
    EXPECT_EQ(wrong, 0);
    DeleteObject(bitmap);
  }
}

TEST(GdiFill, FillsTheClippedRectangleWithTheBrushColour) {
  HBITMAP colour = CreateBitmap(10, 8, 1, 32, nullptr);
  HBITMAP mono = CreateBitmap(10, 8, 1, 1, nullptr);
  HBRUSH orange = CreateSolidBrush(RGB(255, 136, 0));
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  HBRUSH dark = CreateSolidBrush(RGB(100, 100, 100));
  MemoryDC c(colour), m(mono);
  // Right and bottom are exclusive. Clipped to 10 x 8, the rectangle covers x 0 to 2 and y 6 to 7,
  // six pixels.
  const RECT r{-5, 6, 3, 100};
  EXPECT_EQ(FillRect(c, &r, orange), 1);
  EXPECT_EQ(FillRect(m, &r, white), 1);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 10; ++x) {
      const bool inside = x < 3 && y >= 6;
      EXPECT_EQ(GetPixel(c, x, y), inside ? RGB(255, 136, 0) : 0u) << x << "," << y;
      EXPECT_EQ(GetPixel(m, x, y), inside ? 0xFFFFFFu : 0u) << x << "," << y;
    }
  }
  const RECT all{0, 0, 10, 8};
  // A monochrome surface has to choose black or white: 100 is nearer 0 than 255. Pixel (0, 7) was
  // white from the earlier fill, so reading 0 proves that it was written.
  EXPECT_EQ(FillRect(m, &all, dark), 1);  // nearer black than white
  EXPECT_EQ(GetPixel(m, 0, 7), 0u);
  EXPECT_EQ(FillRect(c, nullptr, orange), 0);
  EXPECT_TRUE(DeleteObject(orange));
  // The brush is looked up by handle at each call, so a deleted one makes the fill fail.
  EXPECT_EQ(FillRect(c, &all, orange), 0);
  DeleteObject(white);
  DeleteObject(dark);
}

TEST(GdiWindowDc, DrawsIntoTheSurfaceMarksTheBoxAndPresentsOnRelease) {
  EXPECT_EQ(GetDC(nullptr), nullptr);
  HWND window = gdi_test::MakeWindow(40, 30);
  HWND other = gdi_test::MakeWindow(10, 10);
  platform::PresentPending();
  auto& backend = platform::headless::Instance();
  HDC dc = GetDC(window);
  ASSERT_NE(dc, nullptr);
  HBRUSH brush = CreateSolidBrush(RGB(0x12, 0x34, 0x56));
  // Reaches above the top and past the right edge of the 40 x 30 window, so both the pixels and
  // the dirty box must be clipped to 30, 0 to 40, 5.
  const RECT r{30, -4, 50, 5};
  ASSERT_EQ(FillRect(dc, &r, brush), 1);
  const platform::WindowRecord* rec = platform::FindWindowRecord(window);
  // Index 115 is pixel (35, 2). The surface keeps 0x00RRGGBB, whereas GetPixel below returns the
  // COLORREF order.
  EXPECT_EQ(rec->surface.pixels[2 * 40 + 35], 0x123456u);
  EXPECT_EQ(rec->dirty.left, 30);
  EXPECT_EQ(rec->dirty.top, 0);
  EXPECT_EQ(rec->dirty.right, 40);
  EXPECT_EQ(rec->dirty.bottom, 5);
  EXPECT_EQ(GetPixel(dc, 35, 2), RGB(0x12, 0x34, 0x56));

  // A window DC holds no bitmap and is given back, not deleted.
  HBITMAP bitmap = CreateBitmap(4, 4, 1, 1, nullptr);
  EXPECT_EQ(SelectObject(dc, bitmap), nullptr);
  EXPECT_FALSE(DeleteDC(dc));
  // Naming the wrong window releases nothing, so the DC stays valid for the proper release that
  // follows.
  EXPECT_EQ(ReleaseDC(other, dc), 0);

  // Compared as differences because earlier presents have already moved the counters.
  const int presents = backend.presents, flushes = backend.flushes;
  EXPECT_EQ(ReleaseDC(window, dc), 1);
  EXPECT_EQ(backend.presents, presents + 1);
  EXPECT_EQ(backend.flushes, flushes + 1);
  // Equal left and right edges mean an empty box.
  EXPECT_EQ(rec->dirty.left, rec->dirty.right);  // presented
  EXPECT_EQ(ReleaseDC(window, dc), 0);

  // A DC whose window is gone draws nothing and fails.
  HDC late = GetDC(other);
  DestroyWindow(other);
  EXPECT_EQ(FillRect(late, &r, brush), 0);
  EXPECT_EQ(GetPixel(late, 0, 0), CLR_INVALID);
  // The DC outlives its window and still has to be given back, and that release succeeds although
  // drawing failed.
  EXPECT_EQ(ReleaseDC(other, late), 1);
  DeleteObject(brush);
  DeleteObject(bitmap);
  DestroyWindow(window);
}

}  // namespace
