// The application palette: profile keys, the logical palette and its animation.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "palette/APPALDLG.h"
#include "platform/headless/headless_backend.h"
#include "platform/win.h"
#include "common/profile_keys.h"
#include "support/field.h"
#include "support/lock_harness.h"
#include "support/profile.h"
#include "support/test_window.h"

namespace {

using nkvl_test::kDefaultColorValue;

std::string Key(int slot) { return nkvl_test::SlotKey(profile::kColorKeyFormat, slot); }

// The value of a slot's key, or "<none>" when the profile has none.
std::string Stored(int slot) { return nkvl_test::ProfileValue(Key(slot), "<none>"); }

// The defaulted comparison lets one EXPECT_EQ check a whole colour. The channels are plain ints,
// so a table row can be written as {0, 255, 44}.
struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

Rgb SlotColour(const AppPalette& p, int i) { return {p.NowUse[i].r, p.NowUse[i].g, p.NowUse[i].b}; }

// Needs an object whose AppPal is not null, so call it only under RC_PALETTE. Each read also
// checks for exactly one entry and for PC_RESERVED: AnimatePalette changes only entries with that
// flag, so without it an animation would leave the colour as it was.
Rgb EntryColour(const AppPalette& p, int i) {
  PALETTEENTRY e{};
  EXPECT_EQ(GetPaletteEntries(p.AppPal, static_cast<UINT>(i), 1, &e), 1u);
  EXPECT_EQ(e.peFlags, PC_RESERVED);
  return {e.peRed, e.peGreen, e.peBlue};
}

class AppPaletteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hwnd = nkvl_test::MakeTestWindow(32, 32);
    ASSERT_NE(hwnd, nullptr);
  }
  // The headless back end is one shared instance, so a test that sets RC_PALETTE would otherwise
  // make the next one run on a palette display as well.
  void TearDown() override {
    DestroyWindow(hwnd);
    platform::headless::Instance().caps = 0;
  }

  // The object as the lock window makes it: every slot defaulting to 255, 136, 0.
  std::unique_ptr<AppPalette> Make(int count = 3) {
    return std::unique_ptr<AppPalette>(nkvl_test::NewDefaultPalette(hwnd, count));
  }

  HWND hwnd = nullptr;
};

constexpr Rgb kDefault{KVLCR, KVLCG, KVLCB};

// One start from a given profile. A null in stored becomes a null value for WriteProfileString,
// which deletes the key, while "" leaves a key with an empty value.
struct LoadCase {
  const char* name;
  const char* stored[3];  // null: no key
  Rgb slots[3];           // after construction
  const char* after[3];   // the keys' values afterwards
};

// The after column tells a repair from a plain read. "0, 255, 16" keeps its blanks because nothing
// was written; a write would give "0,255,16". Values are cut to eight bits only in the slot: 256
// becomes 0, -1 becomes 255 and 300 becomes 300 - 256 = 44, while the key keeps its text.
const LoadCase kLoadCases[] = {
    {"no keys: defaults written",
     {nullptr, nullptr, nullptr},
     {kDefault, kDefault, kDefault},
     {kDefaultColorValue, kDefaultColorValue, kDefaultColorValue}},
    {"two numbers: that slot default, every key written back",
     {"1,2,3", "10,20", "4,5,6"},
     {{1, 2, 3}, kDefault, {4, 5, 6}},
     {"1,2,3", kDefaultColorValue, "4,5,6"}},
    {"blanks after commas and trailing text are fine: nothing written",
     {"0, 255, 16", "1,2,3xyz", "7,8,9"},
     {{0, 255, 16}, {1, 2, 3}, {7, 8, 9}},
     {"0, 255, 16", "1,2,3xyz", "7,8,9"}},
    {"a blank before a comma counts as missing",
     {"0 ,255,16", "1,2,3", "7,8,9"},
     {kDefault, {1, 2, 3}, {7, 8, 9}},
     {kDefaultColorValue, "1,2,3", "7,8,9"}},
    {"numbers outside 0 to 255 keep their low eight bits",
     {"256,-1,300", "1,2,3", "7,8,9"},
     {{0, 255, 44}, {1, 2, 3}, {7, 8, 9}},
     {"256,-1,300", "1,2,3", "7,8,9"}},
    {"a number beyond the integer range is read, not undefined",
     {"99999999999999999999,0,0", "1,2,3", "7,8,9"},
     {{255, 0, 0}, {1, 2, 3}, {7, 8, 9}},
     {"99999999999999999999,0,0", "1,2,3", "7,8,9"}},
    {"an empty value counts as missing",
     {"", "1,2,3", "7,8,9"},
     {kDefault, {1, 2, 3}, {7, 8, 9}},
     {kDefaultColorValue, "1,2,3", "7,8,9"}},
};

// Every case sets or deletes all three keys before it makes the object, so nothing of the case
// before it carries over. Construction alone does the reading and the repair; no save is called
// here.
TEST_F(AppPaletteTest, ReadsSlotsFromTheProfileAndRepairsIt) {
  for (const LoadCase& c : kLoadCases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < 3; ++i) WriteProfileString(profile::kSection, Key(i).c_str(), c.stored[i]);
    auto pal = Make();
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(SlotColour(*pal, i), c.slots[i]) << "slot " << i;
      EXPECT_EQ(Stored(i), c.after[i]) << "key " << i;
    }
  }
}

TEST_F(AppPaletteTest, GetRgbIsThePaletteRelativeColourOfTheSlot) {
  WriteProfileString(profile::kSection, Key(0).c_str(), "1,2,3");
  WriteProfileString(profile::kSection, Key(1).c_str(), "250,251,252");
  WriteProfileString(profile::kSection, Key(2).c_str(), "0,0,0");
  auto pal = Make();
  // The top byte 0x02 marks a palette-relative colour, and red is the lowest byte: 1, 2, 3 gives
  // 0x02, 03, 02, 01. Black therefore is 0x02000000 and not 0.
  EXPECT_EQ(pal->GetRGB(0), 0x02030201u);
  EXPECT_EQ(pal->GetRGB(1), 0x02FCFBFAu);
  EXPECT_EQ(pal->GetRGB(2), 0x02000000u);
}

TEST_F(AppPaletteTest, SaveWritesEverySlotWithoutSpaces) {
  auto pal = Make();
  // Changes the slot in memory only, passing the name on because the whole struct is replaced. The
  // key follows when SavePaletteSetting runs.
  pal->NowUse[1] = PaletteSet{pal->NowUse[1].PaletteName, 0, 7, 255};
  pal->SavePaletteSetting();
  EXPECT_EQ(Stored(0), kDefaultColorValue);
  EXPECT_EQ(Stored(1), "0,7,255");
  EXPECT_EQ(Stored(2), kDefaultColorValue);
}

TEST_F(AppPaletteTest, MoreThan256SlotsGiveA256EntryPaletteAndKeys0To255) {
  platform::headless::Instance().caps = RC_PALETTE;
  // 300 is above the 256 entries a palette may have. The read below asks for 300 and has room for
  // them, so the answer of 256 is the palette's own size and not a limit of the buffer.
  auto pal = Make(300);
  EXPECT_EQ(pal->PalNum, 256);
  ASSERT_NE(pal->Palette(), nullptr);
  PALETTEENTRY all[300]{};
  EXPECT_EQ(GetPaletteEntries(pal->Palette(), 0, 300, all), 256u);
  EXPECT_EQ(Stored(255), kDefaultColorValue);
  EXPECT_EQ(Stored(256), "<none>");
}

// Bindings are kept even where there is no palette to show them, and Animate, AllSet and Realize
// must all accept the null palette.
TEST_F(AppPaletteTest, WithoutAPaletteDisplayOnlyTheBindingsChange) {
  auto pal = Make();
  EXPECT_EQ(pal->HavePalette, 0);
  EXPECT_EQ(pal->Palette(), nullptr);
  EXPECT_EQ(pal->Realize(), 0);
  pal->Animate(0, 2);
  pal->Animate(1, 10, 20, 30);
  pal->AllSet();
  EXPECT_EQ(pal->Bind[0], 2);
  // A binding is either a slot number or a packed colour. Here 10, 20, 30 is packed with red
  // lowest: 0x0A, 0x14, 0x1E, under a top byte of 0xFF that keeps it apart from small slot numbers
  // such as the 2 in Bind[0].
  EXPECT_EQ(static_cast<std::uint32_t>(pal->Bind[1]), 0xFF1E140Au);
  // An entry nobody animated is bound to the slot of its own number.
  EXPECT_EQ(pal->Bind[2], 2);
}

TEST_F(AppPaletteTest, PaletteEntriesFollowTheirBindings) {
  // The capability and the keys are set before Make, because the new object is expected to have
  // its palette and the entry colours at once.
  platform::headless::Instance().caps = RC_PALETTE;
  WriteProfileString(profile::kSection, Key(0).c_str(), "1,2,3");
  WriteProfileString(profile::kSection, Key(1).c_str(), "4,5,6");
  WriteProfileString(profile::kSection, Key(2).c_str(), "7,8,9");
  auto pal = Make();
  EXPECT_EQ(pal->HavePalette, 1);
  ASSERT_NE(pal->Palette(), nullptr);
  EXPECT_EQ(EntryColour(*pal, 0), (Rgb{1, 2, 3}));
  EXPECT_EQ(EntryColour(*pal, 1), (Rgb{4, 5, 6}));
  EXPECT_EQ(EntryColour(*pal, 2), (Rgb{7, 8, 9}));
  // The first realization maps the palette's three entries into the screen's.
  EXPECT_EQ(pal->Realize(), 3);

  // Animate shows its binding at once.
  pal->Animate(0, 2);
  // Entry 0 now shows slot 2. Slot 0 itself still holds 1, 2, 3.
  EXPECT_EQ(EntryColour(*pal, 0), (Rgb{7, 8, 9}));
  pal->Animate(1, 10, 20, 30);
  EXPECT_EQ(EntryColour(*pal, 1), (Rgb{10, 20, 30}));

  // AllSet re-applies every binding from the current slot colours.
  pal->NowUse[1].r = 99;
  // Entries 0 and 2 are both bound to slot 2, so both must turn to 50, 60, 70. Entry 1 is bound to
  // a fixed colour, so the 99 put into slot 1 must not show.
  pal->NowUse[2] = PaletteSet{pal->NowUse[2].PaletteName, 50, 60, 70};
  pal->AllSet();
  EXPECT_EQ(EntryColour(*pal, 0), (Rgb{50, 60, 70}));
  EXPECT_EQ(EntryColour(*pal, 1), (Rgb{10, 20, 30}));
  EXPECT_EQ(EntryColour(*pal, 2), (Rgb{50, 60, 70}));
}

}  // namespace
