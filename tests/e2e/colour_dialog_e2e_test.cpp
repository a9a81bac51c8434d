// The colour settings dialog of the whole program on a real X server, used as a
// person would: a slot picked from the list, scroll bars clicked and dragged,
// numbers typed; the swatch on the screen, the profile and the waves of the lock.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "program_fixture.h"

using namespace e2e;

namespace {

constexpr std::uint32_t kHexagon = 0x00C8FF;  // slot 0 in the profile: 0,200,255
constexpr std::uint32_t kMini = 0xC800C8;     // slot 2: 200,0,200

class ColourDialogE2ETest : public DialogsTest {
 protected:
  // Opens the dialog from the icon; it is its template's size, 175 x 111 dialog
  // units, in whole base units.
  void openColour() {
    box_ = open(kColourItem, colour_);
    int bx = 0, by = 0;
    for (int u = 1; u < 64; ++u) {
      if (175 * u / 4 == box_.width) bx = u;
      if (111 * u / 8 == box_.height) by = u;
    }
    ASSERT_GT(bx, 0) << "the dialog is not 175 units wide: " << box_.width;
    ASSERT_GT(by, 0) << "the dialog is not 111 units high: " << box_.height;
    place_ = {box_, 175, 111};
  }
  // A point of the dialog in dialog units, on the screen.
  int sx(int du) const { return place_.x(du); }
  int sy(int du) const { return place_.y(du); }

  // The one colour inside the swatch's frame (18, 37, 35 x 38 units); nothing when
  // it shows several.
  std::optional<std::uint32_t> swatch() {
    const auto px = x_.image(sx(18) + 2, sy(37) + 2, sx(53) - sx(18) - 4, sy(75) - sy(37) - 4);
    if (px.empty() || std::any_of(px.begin(), px.end(), [&](std::uint32_t p) { return p != px[0]; }))
      return std::nullopt;
    return px[0];
  }
  bool swatchShows(std::uint32_t colour) { return Eventually([&] { return swatch() == colour; }, 2s); }

  // Share of the pixels of scroll bar k (66, 36 + 15 k, 74 x 10 units) drawn in
  // its own channel.
  double inOwnChannel(int k) {
    x_.move(sx(100), sy(5));  // no hover
    const auto px = x_.image(sx(66), sy(36 + 15 * k), sx(140) - sx(66), sy(46) - sy(36));
    const int shift = 16 - 8 * k;
    const auto own = std::count_if(px.begin(), px.end(), [&](std::uint32_t p) {
      const int c = static_cast<int>(p >> shift & 0xFF);
      for (int other = 0; other < 3; ++other)
        if (other != k && static_cast<int>(p >> (16 - 8 * other) & 0xFF) > c - 100) return false;
      return c > 200;
    });
    return px.empty() ? 0.0 : static_cast<double>(own) / static_cast<double>(px.size());
  }

  // Types over the whole text of number field k (148, 35 + 15 k units), clicked.
  // The list's loss of the focus refills the fields, which would undo a selection
  // made before it arrives: Shift+Tab and Tab then leave the field to the program,
  // which puts the focus back with the whole text selected, after the refill; the
  // view holds the keys typed meanwhile until it has.
  void typeNumber(int k, const std::u32string& digits) {
    x_.click(sx(157), sy(41 + 15 * k));
    x_.key(XK_Tab, true);
    x_.key(XK_Tab);
    x_.type(digits);
  }
  void click(int dux, int duy) { x_.click(sx(dux), sy(duy)); }

  static std::string Stored(int slot) {
    return nkvl_test::ProfileValue(nkvl_test::SlotKey(profile::kColorKeyFormat, slot), "<none>");
  }

  // Presses in the lock; each wave must be drawn in one colour only, the one given.
  void expectWaves(const std::vector<std::uint32_t>& colours) {
    for (std::size_t i = 0; i < colours.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "press " << i);
      const Wave wave = pressAndWatch(640, 512, 1, colours[i]);
      EXPECT_GE(wave.pictures, 1);
      EXPECT_EQ(wave.strayPixels, 0) << "a pixel of the wave in another colour";
      EXPECT_TRUE(wave.cleanAfter);
    }
  }
  void unlock() {
    x_.key(XK_Return);  // the empty password
    ASSERT_TRUE(Eventually([&] { return windows_.icon() && !windows_.lockWindow(); }));
  }

  e2e::ProgramWindows colour_{x_, "色調整"};
  e2e::WindowInfo box_;
  e2e::DialogPlace place_;
};

TEST_F(ColourDialogE2ETest, TheChosenColourIsShownSavedAndDrawnAndCancelLeavesItAsItWas) {
  prepare();
  WriteProfileString(kSection, nkvl_test::SlotKey(profile::kColorKeyFormat, 0).c_str(), "0,200,255");
  WriteProfileString(kSection, nkvl_test::SlotKey(profile::kColorKeyFormat, 2).c_str(), "200,0,200");
  const std::uint32_t slotColours[3] = {kHexagon, kFieldPixel, kMini};

  // Every start draws the same pattern types press by press: learn them from the
  // colours of a first run, at least six presses and up to a second octagon wave.
  start();
  lock();
  std::vector<int> types;
  const auto octagonsAfterTheFirst = [&] {
    const auto first = std::find(types.begin(), types.end(), 1);
    return first == types.end() ? 0 : std::count(first + 1, types.end(), 1);
  };
  while (types.size() < 15 && (types.size() < 6 || octagonsAfterTheFirst() == 0)) {
    const Wave wave = pressAndWatch(640, 512, 1);
    ASSERT_EQ(wave.colours.size(), 1u) << "a wave in several colours";
    const auto slot = std::find(std::begin(slotColours), std::end(slotColours), wave.colours.begin()->first);
    ASSERT_NE(slot, std::end(slotColours)) << "a wave in no slot's colour";
    types.push_back(static_cast<int>(slot - std::begin(slotColours)));
  }
  ASSERT_GT(octagonsAfterTheFirst(), 0) << "no two octagon waves in " << types.size() << " presses";
  const std::size_t firstOctagon = static_cast<std::size_t>(std::find(types.begin(), types.end(), 1) - types.begin());
  ASSERT_NO_FATAL_FAILURE(unlock());
  closeFromIconMenu();
  ASSERT_EQ(app_->waitForExit(5s), 0);

  start();
  ASSERT_NO_FATAL_FAILURE(openColour());
  screenshot(box_, "colour");
  EXPECT_TRUE(swatchShows(kHexagon)) << "the first opening shows slot 0";
  for (int k = 0; k < 3; ++k)
    EXPECT_TRUE(Eventually([&] { return inOwnChannel(k) > 0.5; })) << "scroll bar " << k << " is not in its colour";

  // Slot 1 from the list, a change, and Cancel.
  click(90, 19 + 2);
  ASSERT_TRUE(e2e::PopupTakesKeys(x_)) << "the list did not open";
  x_.key(XK_Down);
  x_.key(XK_Return);
  // A click while the list's grab lasts would only close it.
  ASSERT_TRUE(Eventually([&] { return x_.viewableOverrideRedirectWindows().empty(); })) << "the list stays open";
  EXPECT_TRUE(swatchShows(kFieldPixel)) << "slot 1 is not shown";
  typeNumber(2, U"99");
  EXPECT_TRUE(swatchShows(0xFF8863));
  click(148, 94);  // Cancel
  ASSERT_TRUE(closes(colour_));
  EXPECT_EQ(Stored(1), nkvl_test::kDefaultColorValue) << "cancel wrote the profile";
  lock();
  std::vector<std::uint32_t> expected;
  for (std::size_t i = 0; i <= firstOctagon; ++i) expected.push_back(slotColours[types[i]]);
  expectWaves(expected);
  ASSERT_NO_FATAL_FAILURE(unlock());

  // Slot 1 again, as the dialog remembers: red typed, green by the arrow and the
  // shaft, blue by dragging the thumb to the end; the swatch follows each.
  ASSERT_NO_FATAL_FAILURE(openColour());
  EXPECT_TRUE(swatchShows(kFieldPixel)) << "the dialog forgot the slot shown last";
  typeNumber(0, U"40");
  EXPECT_TRUE(swatchShows(0x288800));
  const int arrow = sx(140) - 5, shaft = sx(140) - 20, greenY = sy(56);
  x_.click(arrow, greenY);
  EXPECT_TRUE(swatchShows(0x288900));
  x_.click(arrow, greenY);
  EXPECT_TRUE(swatchShows(0x288A00));
  x_.click(shaft, greenY);
  EXPECT_TRUE(swatchShows(0x289A00)) << "a page step is 16";
  const int blueY = sy(71);
  const auto blueBar = [&] { return x_.image(sx(66), sy(66), sx(140) - sx(66), sy(76) - sy(66)); };
  const auto barBefore = blueBar();
  x_.press(sx(66) + 24, blueY);  // on the thumb, at the left end for 0
  for (int x = sx(66) + 24; x <= sx(140) + 40; x += 10) x_.move(x, blueY);
  // The dragged thumb is drawn where it was taken: the drag has been handled.
  ASSERT_TRUE(Eventually([&] { return blueBar() != barBefore; })) << "the thumb did not follow the drag";
  EXPECT_EQ(swatch(), 0x289A00u) << "dragging the thumb changed the colour before the release";
  x_.release();
  EXPECT_TRUE(swatchShows(0x289AFF)) << "the released thumb did not set blue";
  screenshot(box_, "colour-changed");
  click(34, 94);  // 設定
  ASSERT_TRUE(closes(colour_));
  EXPECT_TRUE(Eventually([&] { return Stored(1) == "40,154,255"; }));
  EXPECT_EQ(Stored(0), "0,200,255");
  EXPECT_EQ(Stored(2), "200,0,200");

  // The next octagon wave is drawn in the new colour, the others as before.
  lock();
  expected.clear();
  for (std::size_t i = firstOctagon + 1; i < types.size(); ++i)
    expected.push_back(types[i] == 1 ? 0x289AFFu : slotColours[types[i]]);
  expectWaves(expected);
  ASSERT_NO_FATAL_FAILURE(unlock());
  closeFromIconMenu();
  EXPECT_EQ(app_->waitForExit(5s), 0);
}

}  // namespace
