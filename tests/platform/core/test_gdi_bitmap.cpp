// Device bitmaps, their description and rows, and the handles of drawing objects.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "test_gdi_support.h"

namespace {

using gdi_test::Bits;
using gdi_test::MemoryDC;

// Exercises device bitmaps and the handles that name drawing objects through the GDI-style calls.
// The bitmap tests build rows by hand, then read them back as a description, as raw bytes or pixel
// by pixel, so that the row layout, bit order and colour order are pinned down. The handle tests
// follow an object through creation, selection, release and deletion, and check that a refused
// call leaves the object usable. Selection is the state that links them: a bitmap held by a DC
// can't be deleted until it is selected out or the DC is deleted.
std::uintptr_t Value(const void* handle) { return reinterpret_cast<std::uintptr_t>(handle); }

// The expected row size is (width + 15) / 16 * 2 bytes. Width 17 gives 32 / 16 * 2 = 4, and width
// 100 gives 115 / 16 = 7 words, so 14 bytes.
TEST(GdiBitmap, MonoRowsArePaddedTo16BitsAndDescribedAsTheDeviceFormat) {
  struct Case {
    int width;
    int widthBytes;
  };
  for (const Case c : {Case{1, 2}, Case{15, 2}, Case{16, 2}, Case{17, 4}, Case{40, 6}, Case{100, 14},
                       Case{240, 30}, Case{416, 52}}) {
    HBITMAP bitmap = CreateBitmap(c.width, 3, 1, 1, nullptr);
    ASSERT_NE(bitmap, nullptr) << c.width;
    BITMAP bm;
    // Filled with a non-zero pattern so that a field GetObject failed to write shows up, above all
    // those expected to be 0.
    std::memset(&bm, 0xAB, sizeof bm);
    // The result is the number of bytes written, here the whole 14-byte record.
    EXPECT_EQ(GetObject(bitmap, sizeof bm, &bm), 14);
    EXPECT_EQ(bm.bmType, 0);
    EXPECT_EQ(bm.bmWidth, c.width);
    EXPECT_EQ(bm.bmHeight, 3);
    EXPECT_EQ(bm.bmWidthBytes, c.widthBytes) << c.width;
    EXPECT_EQ(bm.bmPlanes, 1);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    EXPECT_EQ(std::uint32_t{bm.bmBits}, 0u);  // a copy: the packed field is unaligned
    // A bitmap made without rows is clear.
    EXPECT_EQ(Bits(bitmap), std::vector<BYTE>(static_cast<std::size_t>(c.widthBytes) * 3, 0)) << c.width;
    DeleteObject(bitmap);
  }
}

TEST(GdiBitmap, LeftmostPixelIsTheTopBitAndASetBitIsLit) {
  // 17 x 2: row 0 has pixels 0 and 16 set, row 1 pixel 7.
  const BYTE rows[8] = {0x80, 0x00, 0x80, 0x00, 0x01, 0x00, 0x00, 0x00};
  // 17 pixels need two 16-bit words, so row 1 starts at byte 4. Pixel 16 is the top bit of byte 2,
  // and 0x01 in byte 4 is pixel 7, the lowest bit of its byte.
  HBITMAP bitmap = CreateBitmap(17, 2, 1, 1, rows);
  MemoryDC dc(bitmap);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 17; ++x) {
      const bool lit = (y == 0 && (x == 0 || x == 16)) || (y == 1 && x == 7);
      EXPECT_EQ(GetPixel(dc, x, y), lit ? 0xFFFFFFu : 0x000000u) << x << "," << y;
    }
  }
  // Column 17 still has a bit in the 32-bit row, but it is padding: the limit is the width, not
  // the stride.
  EXPECT_EQ(GetPixel(dc, 17, 0), CLR_INVALID);
  EXPECT_EQ(GetPixel(dc, 0, -1), CLR_INVALID);
}

TEST(GdiBitmap, DescriptionAndRowsRoundTripThroughCreateBitmapIndirect) {
  // A frame record as the pattern file keeps it: 14-byte description, then rows.
  const std::vector<BYTE> rows = nkvl_test::NoiseBytes(26 * 200, 7);
  HBITMAP original = CreateBitmap(200, 200, 1, 1, rows.data());
  BITMAP bm{};
  ASSERT_EQ(GetObject(original, sizeof bm, &bm), 14);
  // The byte count is taken from the description alone, 26 * 200 = 5200, which is all a reader of
  // a stored record has to go on.
  const LONG n = bm.bmWidthBytes * bm.bmHeight;
  std::vector<BYTE> buffer(static_cast<std::size_t>(n));
  ASSERT_EQ(GetBitmapBits(original, n, buffer.data()), n);
  EXPECT_EQ(buffer, rows);

  bm.bmBits = 0xDEADBEEF;  // the stored field means nothing
  HBITMAP copy = CreateBitmapIndirect(&bm, buffer.data());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Bits(copy), rows);

  // GetBitmapBits copies at most what the bitmap holds and says how much.
  std::vector<BYTE> part(10, 0xEE);
  // The buffer is prefilled with 0xEE, so byte 4 shows that the copy stopped at the requested 4
  // bytes.
  EXPECT_EQ(GetBitmapBits(copy, 4, part.data()), 4);
  EXPECT_TRUE(std::equal(part.begin(), part.begin() + 4, rows.begin()));
  EXPECT_EQ(part[4], 0xEE);
  std::vector<BYTE> more(static_cast<std::size_t>(n) + 100);
  // Asking for 5300 bytes yields 5200: the return value is what was copied, not what was asked
  // for.
  EXPECT_EQ(GetBitmapBits(copy, static_cast<LONG>(more.size()), more.data()), n);
  EXPECT_EQ(GetBitmapBits(copy, 0, more.data()), 0);
  DeleteObject(original);
  DeleteObject(copy);
}

TEST(GdiBitmap, CreateBitmapIndirectReadsRowsAtTheGivenStride) {
  // 8 x 2 with 4-byte rows: the padding bytes are skipped.
  const BYTE rows[8] = {0xF0, 0x99, 0x99, 0x99, 0x0F, 0x99, 0x99, 0x99};
  // The fourth field is the stride. 8 pixels fit in 2 bytes, but the caller's rows are 4 bytes
  // apart, so row 1 is read from offset 4.
  BITMAP bm{0, 8, 2, 4, 1, 1, 0};
  HBITMAP bitmap = CreateBitmapIndirect(&bm, rows);
  ASSERT_NE(bitmap, nullptr);
  const std::vector<BYTE> bits = Bits(bitmap);
  // The bitmap keeps its own 2-byte stride whatever the caller's was: 2 rows * 2 bytes = 4, with
  // row 1 at index 2.
  ASSERT_EQ(bits.size(), 4u);
  EXPECT_EQ(bits[0], 0xF0);
  EXPECT_EQ(bits[2], 0x0F);
  DeleteObject(bitmap);
}

TEST(GdiBitmap, BadSizesAndFormatsGiveNoBitmap) {
  struct Case {
    int w, h;
    UINT planes, bits;
  };
  // 30000 x 30000 stands for a size that is too large as a product: 3750 bytes a row times 30000
  // rows is 112,500,000 bytes. The last three cases have a good size and fail on planes or depth
  // alone.
  for (const Case c : {Case{0, 5, 1, 1}, Case{5, 0, 1, 1}, Case{-3, 5, 1, 1}, Case{5, -1, 1, 1},
                       Case{40000, 1, 1, 1}, Case{1, 40000, 1, 1}, Case{30000, 30000, 1, 1},
                       Case{10, 10, 2, 1}, Case{10, 10, 1, 8}, Case{10, 10, 1, 24}}) {
    EXPECT_EQ(CreateBitmap(c.w, c.h, c.planes, c.bits, nullptr), nullptr) << c.w << "x" << c.h;
  }
  BITMAP narrow{0, 40, 2, 4, 1, 1, 0};  // 40 pixels need 6 bytes a row
  EXPECT_EQ(CreateBitmapIndirect(&narrow, nullptr), nullptr);
  // Size and stride fit here (16 pixels, 2 bytes), so the non-zero type is the one thing left to
  // refuse.
  BITMAP typed{1, 16, 2, 2, 1, 1, 0};
  EXPECT_EQ(CreateBitmapIndirect(&typed, nullptr), nullptr);
  BITMAP negative{0, -16, 2, 2, 1, 1, 0};
  EXPECT_EQ(CreateBitmapIndirect(&negative, nullptr), nullptr);
  EXPECT_EQ(CreateBitmapIndirect(nullptr, nullptr), nullptr);
}

TEST(GdiBitmap, ColourBitmapsAre32BitPixels) {
  // Pixels are stored with red in the high byte, while GetPixel answers with red in the low byte.
  // 0x123456 therefore comes back as RGB(0x12, 0x34, 0x56), which is 0x563412.
  const std::uint32_t pixels[6] = {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0, 0xFFFFFF};  // 0x00RRGGBB
  HBITMAP bitmap = CreateBitmap(3, 2, 1, 32, pixels);
  BITMAP bm{};
  GetObject(bitmap, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 32);
  // 3 pixels of 4 bytes each; the second row therefore starts at pixels[3].
  EXPECT_EQ(bm.bmWidthBytes, 12);
  MemoryDC dc(bitmap);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 2, 0), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dc, 0, 1), RGB(0x12, 0x34, 0x56));
}

TEST(GdiBitmap, CompatibleBitmapTakesTheFormatTheDcDrawsOn) {
  HDC memory = CreateCompatibleDC(nullptr);
  // Still holding its first 1x1 bitmap, a memory DC draws monochrome.
  HBITMAP first = static_cast<HBITMAP>(SelectObject(memory, CreateBitmap(2, 2, 1, 32, nullptr)));
  BITMAP bm{};
  ASSERT_EQ(GetObject(first, sizeof bm, &bm), 14);
  EXPECT_EQ(bm.bmWidth, 1);
  EXPECT_EQ(bm.bmHeight, 1);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  // The DC now holds a 32-bit bitmap, so the same call that later gives 1 bit gives 32 here: the
  // format follows the current selection.
  HBITMAP colour = CreateCompatibleBitmap(memory, 5, 4);
  GetObject(colour, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 32);
  // Putting the first bitmap back both makes the DC monochrome again and returns the 32-bit one,
  // whose handle was not kept anywhere else.
  HGDIOBJ held = SelectObject(memory, first);
  HBITMAP mono = CreateCompatibleBitmap(memory, 5, 4);
  GetObject(mono, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  EXPECT_EQ(CreateCompatibleBitmap(memory, 0, 4), nullptr);
  DeleteDC(memory);
  for (HGDIOBJ o : {held, static_cast<HGDIOBJ>(colour), static_cast<HGDIOBJ>(mono)}) EXPECT_TRUE(DeleteObject(o));
}

TEST(GdiHandles, AreNeverMarkerValuesAndStaleOrForeignOnesAreRejected) {
  std::set<std::uintptr_t> seen;
  std::vector<HBITMAP> bitmaps;
  for (int i = 0; i < 50; ++i) bitmaps.push_back(CreateBitmap(4, 4, 1, 1, nullptr));
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  HDC dc = CreateCompatibleDC(nullptr);
  for (const void* h : {static_cast<const void*>(brush), static_cast<const void*>(dc)}) seen.insert(Value(h));
  for (HBITMAP b : bitmaps) seen.insert(Value(b));
  // 50 bitmaps, a brush and a DC make 52 distinct values, so handles of different kinds don't
  // collide either.
  EXPECT_EQ(seen.size(), 52u);
  EXPECT_EQ(seen.count(0), 0u);
  EXPECT_EQ(seen.count(1), 0u);

  // A deleted handle stays dead even when its slot is used again.
  HBITMAP dead = bitmaps.back();
  // Taken out of the list because the loop at the end expects each remaining bitmap to delete
  // successfully.
  bitmaps.pop_back();
  ASSERT_TRUE(DeleteObject(dead));
  HBITMAP reused = CreateBitmap(8, 8, 1, 1, nullptr);
  ASSERT_NE(reused, nullptr);
  // A caller still holding the old handle must not reach the new bitmap through it, so the value
  // has to differ.
  EXPECT_NE(reused, dead);
  BITMAP bm{};
  EXPECT_EQ(GetObject(dead, sizeof bm, &bm), 0);
  EXPECT_EQ(GetBitmapBits(dead, 2, &bm), 0);
  EXPECT_FALSE(DeleteObject(dead));
  EXPECT_EQ(SelectObject(dc, dead), nullptr);

  // Markers, numbers that were never handles and handles of the wrong kind.
  for (std::uintptr_t v : {std::uintptr_t{0}, std::uintptr_t{1}, std::uintptr_t{123456}, ~std::uintptr_t{0}}) {
    // Each value is tried both as a bitmap and as a DC; the other arguments are valid, so the bad
    // handle is what makes the call fail.
    auto* h = reinterpret_cast<HBITMAP>(v);
    EXPECT_FALSE(DeleteObject(h));
    EXPECT_EQ(GetObject(h, sizeof bm, &bm), 0);
    EXPECT_EQ(SelectObject(reinterpret_cast<HDC>(v), bitmaps[0]), nullptr);
    EXPECT_FALSE(BitBlt(reinterpret_cast<HDC>(v), 0, 0, 1, 1, dc, 0, 0, SRCCOPY));
  }
  // The two delete calls don't stand in for each other: DeleteObject refuses a DC and DeleteDC
  // refuses a brush.
  EXPECT_FALSE(DeleteObject(dc));  // a DC is no drawing object
  EXPECT_FALSE(DeleteDC(reinterpret_cast<HDC>(brush)));
  EXPECT_EQ(SelectObject(dc, dc), nullptr);

  // Succeeds only if the wrong-kind calls above left the DC alive. The second call then finds a
  // dead handle.
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_FALSE(DeleteDC(dc));
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_TRUE(DeleteObject(reused));
  for (HBITMAP b : bitmaps) EXPECT_TRUE(DeleteObject(b));
}

TEST(GdiHandles, ABitmapLivesInOneDcAtATimeAndStaysWhileSelected) {
  HBITMAP bitmap = CreateBitmap(8, 8, 1, 1, nullptr);
  HDC a = CreateCompatibleDC(nullptr);
  HDC b = CreateCompatibleDC(nullptr);
  HGDIOBJ firstA = SelectObject(a, bitmap);
  ASSERT_NE(firstA, nullptr);
  // The refusal must leave a's selection alone, which the next line confirms by getting the bitmap
  // back from a.
  EXPECT_EQ(SelectObject(b, bitmap), nullptr);
  EXPECT_EQ(SelectObject(a, bitmap), bitmap);  // already there
  EXPECT_FALSE(DeleteObject(bitmap));
  // Selecting another bitmap is what releases this one; until then DeleteObject answers FALSE.
  EXPECT_EQ(SelectObject(a, firstA), bitmap);
  // Freed from a, it may go into b; deleting b lets go of it.
  EXPECT_NE(SelectObject(b, bitmap), nullptr);
  EXPECT_TRUE(DeleteDC(b));
  EXPECT_TRUE(DeleteObject(bitmap));
  DeleteDC(a);
}

TEST(GdiDc, TextAndBackgroundColoursStartBlackOnWhiteAndReturnThePrevious) {
  HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SetTextColor(dc, RGB(1, 2, 3)), 0x000000u);
  EXPECT_EQ(SetTextColor(dc, 0), RGB(1, 2, 3));
  // Each setter returns the colour it replaces, and a palette-relative colour comes back with its
  // marker intact, not resolved to plain RGB.
  EXPECT_EQ(SetBkColor(dc, PALETTERGB(4, 5, 6)), 0xFFFFFFu);
  EXPECT_EQ(SetBkColor(dc, 0), PALETTERGB(4, 5, 6));
  DeleteDC(dc);
  EXPECT_EQ(SetTextColor(dc, 0), CLR_INVALID);
  EXPECT_EQ(SetBkColor(dc, 0), CLR_INVALID);
}

}  // namespace
