// Logical palettes, palette-relative colours and device capabilities.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "test_gdi_support.h"

namespace {

using gdi_test::MemoryDC;

// Checks logical palettes, the colours resolved through them and the device capabilities,
// switching the headless back end between a true-colour and a palette display. Palettes are built
// from a variable-length block, selected into a DC, and then observed through their entries, the
// count returned by realizing them, or the pixels a fill leaves behind. The back end's caps value
// is shared by the tests, so each sets it before the calls whose result depends on it. A palette
// must be selected out of its DC before it can be deleted.
HPALETTE MakePalette(std::initializer_list<PALETTEENTRY> entries, WORD version = 0x300) {
  std::vector<std::byte> block(sizeof(LOGPALETTE) + entries.size() * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
  lp->palVersion = version;
  lp->palNumEntries = static_cast<WORD>(entries.size());
  std::memcpy(lp->palPalEntry, entries.begin(), entries.size() * sizeof(PALETTEENTRY));
  return CreatePalette(lp);
}

// The three field colours as the application palette holds them.
HPALETTE FieldPalette() {
  return MakePalette({{255, 136, 0, PC_RESERVED}, {0, 0, 255, PC_RESERVED}, {0, 255, 0, PC_RESERVED}});
}

// Compares the flags as well as the colour, since the tests on animation depend on whether
// PC_RESERVED survives.
bool Same(const PALETTEENTRY& a, const PALETTEENTRY& b) {
  return a.peRed == b.peRed && a.peGreen == b.peGreen && a.peBlue == b.peBlue && a.peFlags == b.peFlags;
}

TEST(GdiPalette, CreatePaletteTakesVersion300AndOneTo256Entries) {
  struct Case {
    WORD version;
    int count;
    bool made;
  };
  for (const Case c : {Case{0x300, 1, true}, Case{0x300, 256, true}, Case{0x300, 0, false}, Case{0x300, 257, false},
                       Case{0x200, 3, false}}) {
    // Sized for the largest count tried, so the 257-entry case is backed by real memory and is
    // refused for its count alone.
    std::vector<std::byte> block(sizeof(LOGPALETTE) + 257 * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = c.version;
    lp->palNumEntries = static_cast<WORD>(c.count);
    HPALETTE palette = CreatePalette(lp);
    EXPECT_EQ(palette != nullptr, c.made) << c.version << " " << c.count;
    if (!palette) continue;
    WORD count = 0;
    // For a palette GetObject yields just the number of entries, as a 2-byte WORD.
    EXPECT_EQ(GetObject(palette, sizeof count, &count), 2);
    EXPECT_EQ(count, c.count);
    DeleteObject(palette);
  }
  EXPECT_EQ(CreatePalette(nullptr), nullptr);
}

TEST(GdiPalette, GetPaletteEntriesCopiesWhatLiesInRange) {
  const PALETTEENTRY a{1, 2, 3, PC_RESERVED}, b{4, 5, 6, 0}, c{7, 8, 9, PC_RESERVED};
  HPALETTE palette = MakePalette({a, b, c});
  PALETTEENTRY out[4] = {};
  EXPECT_EQ(GetPaletteEntries(palette, 0, 3, out), 3u);
  EXPECT_TRUE(Same(out[0], a) && Same(out[1], b) && Same(out[2], c));
  // From index 1 of 3 entries, a request for 10 is cut to the 2 that exist, and they are stored
  // from the start of the output.
  EXPECT_EQ(GetPaletteEntries(palette, 1, 10, out), 2u);
  EXPECT_TRUE(Same(out[0], b) && Same(out[1], c));
  // Index 3 is one past the last entry, so nothing is copied and the result is 0.
  EXPECT_EQ(GetPaletteEntries(palette, 3, 1, out), 0u);
  EXPECT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), 3u);  // the size
  DeleteObject(palette);
  EXPECT_EQ(GetPaletteEntries(palette, 0, 3, out), 0u);
}

TEST(GdiPalette, SelectPaletteReturnsThePreviousStartingWithTheDefault) {
  HPALETTE palette = FieldPalette();
  HDC dc = CreateCompatibleDC(nullptr);
  HPALETTE initial = SelectPalette(dc, palette, FALSE);
  ASSERT_NE(initial, nullptr);
  // A fresh DC already has a palette, so the first selection returns a real handle and not null.
  ASSERT_NE(initial, palette);
  WORD count = 0;
  GetObject(initial, sizeof count, &count);
  EXPECT_EQ(count, 20);  // the static colours
  EXPECT_EQ(SelectObject(dc, palette), nullptr);  // palettes go through SelectPalette
  EXPECT_FALSE(DeleteObject(palette));             // still selected
  EXPECT_EQ(SelectPalette(dc, initial, FALSE), palette);
  EXPECT_TRUE(DeleteObject(palette));
  // The palette was just deleted. The failed call must leave the DC's selection unchanged, which
  // the last SelectPalette shows by returning initial.
  EXPECT_EQ(SelectPalette(dc, palette, FALSE), nullptr);
  EXPECT_EQ(SelectPalette(nullptr, initial, FALSE), nullptr);
  EXPECT_EQ(SelectPalette(dc, initial, TRUE), initial);
  DeleteDC(dc);
}

TEST(GdiPalette, PaletteRelativeColourIsTheNearestEntryOnlyOnAPaletteDisplay) {
  struct Case {
    int caps;
    bool fieldPalette;  // else the DC keeps its default palette
    COLORREF colour;
    COLORREF shown;
  };
  // The same relative colour is tried with and without RC_PALETTE, and a plain RGB value with it.
  // Only a relative colour on a palette display snaps to an entry, as PALETTERGB(250, 140, 3) does
  // to RGB(255, 136, 0); with the default palette, 250, 10, 10 finds its pure red.
  for (const Case c : {Case{0, true, PALETTERGB(250, 140, 3), RGB(250, 140, 3)},
                       Case{RC_PALETTE, true, PALETTERGB(250, 140, 3), RGB(255, 136, 0)},
                       Case{RC_PALETTE, true, PALETTERGB(10, 10, 200), RGB(0, 0, 255)},
                       Case{RC_PALETTE, true, RGB(250, 140, 3), RGB(250, 140, 3)},
                       Case{RC_PALETTE, false, PALETTERGB(250, 10, 10), RGB(255, 0, 0)},
                       Case{0, false, PALETTERGB(250, 10, 10), RGB(250, 10, 10)}}) {
    SCOPED_TRACE(testing::Message() << c.caps << " " << c.fieldPalette << " " << std::hex << c.colour);
    platform::headless::Instance().caps = c.caps;
    HBITMAP bitmap = CreateBitmap(4, 4, 1, 32, nullptr);
    HPALETTE palette = FieldPalette();
    // The brush is made without a DC, so its relative colour can't be resolved yet; that happens
    // when a DC with a palette draws with it.
    HBRUSH brush = CreateSolidBrush(c.colour);
    {
      MemoryDC dc(bitmap);
      HPALETTE previous = c.fieldPalette ? SelectPalette(dc, palette, FALSE) : nullptr;
      const RECT r{0, 0, 4, 4};
      FillRect(dc, &r, brush);
      EXPECT_EQ(GetPixel(dc, 1, 1), c.shown);
      // Taken out again so that the palette can be deleted after the block.
      if (previous) SelectPalette(dc, previous, FALSE);
    }
    DeleteObject(brush);
    DeleteObject(palette);
    DeleteObject(bitmap);
  }
}

TEST(GdiPalette, RealizeMapsAPaletteOnceUntilAnotherTakesTheScreen) {
  HPALETTE field = FieldPalette();
  // Five entries against three, so the counts returned below tell which palette was mapped.
  HPALETTE other = MakePalette({{1, 1, 1, 0}, {2, 2, 2, 0}, {3, 3, 3, 0}, {4, 4, 4, 0}, {5, 5, 5, 0}});
  HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(RealizePalette(dc), 0u);  // the default palette is always there
  HPALETTE initial = SelectPalette(dc, field, FALSE);
  EXPECT_EQ(RealizePalette(dc), 0u);  // a true-colour screen maps nothing

  platform::headless::Instance().caps = RC_PALETTE;
  EXPECT_EQ(RealizePalette(dc), 3u);
  // The result counts newly mapped entries, so repeating the call for the palette already on the
  // screen gives 0.
  EXPECT_EQ(RealizePalette(dc), 0u);
  SelectPalette(dc, other, FALSE);
  EXPECT_EQ(RealizePalette(dc), 5u);
  SelectPalette(dc, field, FALSE);
  // The other palette took its place in between, so all three entries are mapped afresh.
  EXPECT_EQ(RealizePalette(dc), 3u);
  SelectPalette(dc, initial, FALSE);
  EXPECT_EQ(RealizePalette(dc), 0u);
  DeleteDC(dc);
  EXPECT_EQ(RealizePalette(dc), 0u);
  DeleteObject(field);
  DeleteObject(other);
}

TEST(GdiPalette, AnimatePaletteChangesOnlyReservedEntriesInRange) {
  platform::headless::Instance().caps = RC_PALETTE;
  HPALETTE palette = MakePalette({{10, 10, 10, PC_RESERVED}, {20, 20, 20, 0}, {30, 30, 30, PC_RESERVED}});
  // The flags here are opposite to those in the palette, to show that the palette's own flags
  // decide. Entry 1 is marked reserved here but not there, so it stays; entries 0 and 2 take the
  // new colours and keep PC_RESERVED.
  const PALETTEENTRY next[3] = {{200, 0, 0, 0}, {0, 200, 0, PC_RESERVED}, {0, 0, 200, 0}};
  EXPECT_TRUE(AnimatePalette(palette, 0, 3, next));
  PALETTEENTRY now[3];
  GetPaletteEntries(palette, 0, 3, now);
  EXPECT_TRUE(Same(now[0], PALETTEENTRY{200, 0, 0, PC_RESERVED}));
  EXPECT_TRUE(Same(now[1], PALETTEENTRY{20, 20, 20, 0}));
  EXPECT_TRUE(Same(now[2], PALETTEENTRY{0, 0, 200, PC_RESERVED}));

  // Entries past the end are left out; one entry at a time, as the field colours go.
  const PALETTEENTRY one[4] = {{1, 2, 3, PC_RESERVED}, {9, 9, 9, 0}, {9, 9, 9, 0}, {9, 9, 9, 0}};
  // Four entries starting at index 2 of 3 leave room for one, so just one[0] is used. A range
  // wholly past the end, as in the next call, changes nothing but still reports success.
  EXPECT_TRUE(AnimatePalette(palette, 2, 4, one));
  EXPECT_TRUE(AnimatePalette(palette, 7, 1, one));
  GetPaletteEntries(palette, 0, 3, now);
  EXPECT_TRUE(Same(now[2], PALETTEENTRY{1, 2, 3, PC_RESERVED}));
  EXPECT_TRUE(Same(now[0], PALETTEENTRY{200, 0, 0, PC_RESERVED}));

  // What is drawn afterwards in a palette-relative colour finds the new entries.
  HBITMAP bitmap = CreateBitmap(2, 2, 1, 32, nullptr);
  // After the animation 200, 0, 0 is the nearest entry. Entry 0 was 10, 10, 10 before, so this
  // result can't come from the old colours.
  HBRUSH brush = CreateSolidBrush(PALETTERGB(190, 10, 10));
  {
    MemoryDC dc(bitmap);
    HPALETTE previous = SelectPalette(dc, palette, FALSE);
    const RECT r{0, 0, 2, 2};
    FillRect(dc, &r, brush);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(200, 0, 0));
    SelectPalette(dc, previous, FALSE);
  }
  HDC dc = CreateCompatibleDC(nullptr);
  // Selecting and putting back is simply the way to learn the default palette's handle, which
  // stays usable after the DC is deleted.
  HPALETTE initial = SelectPalette(dc, palette, FALSE);
  SelectPalette(dc, initial, FALSE);
  DeleteDC(dc);
  EXPECT_FALSE(AnimatePalette(initial, 0, 1, one));  // the default palette is fixed
  EXPECT_FALSE(AnimatePalette(palette, 0, 1, nullptr));
  DeleteObject(brush);
  DeleteObject(bitmap);
  DeleteObject(palette);
  EXPECT_FALSE(AnimatePalette(palette, 0, 1, one));
}

TEST(GdiDeviceCaps, ComeFromTheBackEnd) {
  auto& backend = platform::headless::Instance();
  backend.desktop = RECT{0, 0, 1920, 1080};
  HDC dc = CreateCompatibleDC(nullptr);
  struct Case {
    int caps;
    int bitsPixel;
  };
  // A true-colour display reports 32 bits a pixel and a palette display 8. The caps change after
  // the DC was created, so the values must be read from the back end at each call.
  for (const Case c : {Case{0, 32}, Case{RC_PALETTE, 8}}) {
    backend.caps = c.caps;
    EXPECT_EQ(GetDeviceCaps(dc, RASTERCAPS), c.caps);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), c.bitsPixel);
  }
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 1920);
  EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 1080);
  DeleteDC(dc);
  // A deleted DC answers 0, not the last known width.
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 0);
}

}  // namespace
