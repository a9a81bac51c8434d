// Field animation playback, observed through the window's surface at every push to
// the screen: one picture per step (the wait pushes it) and one at the release.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <span>
#include <vector>

#include "palette/APPALDLG.h"
#include "platform/core/user/window_registry.h"
#include "platform/headless/headless_backend.h"
#include "platform/win.h"
#include "shell/NKVL.h"
#include "common/profile_keys.h"
#include "support/field.h"
#include "support/frames.h"
#include "support/lock_harness.h"
#include "support/profile.h"

namespace {

using Picture = std::vector<std::uint32_t>;

constexpr int kFrameSide = 8;

// The lit pixels of every test frame: not all, so that unlit ones are seen too.
bool Lit(int x, int y) { return (x + 2 * y) % 3 != 0; }

// A background that no field colour matches, different at every nearby pixel.
std::uint32_t Background(int x, int y) { return 0x200000u | static_cast<std::uint32_t>((x * 7 + y * 13) & 0xFFFF); }

// The lock window's members on a window that covers the desktop, as the lock
// window does; the test fills the tables.
class FieldAnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(hwnd, nullptr);
    ShowWindow(hwnd, SW_RESTORE);
    const std::span<std::uint32_t> px = platform::FindWindowRecord(hwnd)->surface.pixels;
    ASSERT_EQ(px.size(), static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) px[static_cast<std::size_t>(y) * width + x] = Background(x, y);
    MakePalette();
    backend().onFlush = [this] { pictures.push_back(surface()); };
  }

  void TearDown() override {
    backend().onFlush = nullptr;
    backend().caps = 0;
    for (HBITMAP b : frames) DeleteObject(b);
  }

  static platform::headless::HeadlessBackend& backend() { return platform::headless::Instance(); }
  Picture surface() {
    const std::span<const std::uint32_t> px = platform::FindWindowRecord(hwnd)->surface.pixels;
    return Picture(px.begin(), px.end());
  }

  // Slot k's colour is kSlot[k]; made after the display mode is chosen.
  void MakePalette() {
    delete lock.appPalette;
    auto* set = new PaletteSet[3];
    for (int k = 0; k < 3; ++k) set[k] = PaletteSet{"slot", kSlot[k][0], kSlot[k][1], kSlot[k][2]};
    for (int k = 0; k < 3; ++k) {
      char value[16];
      std::snprintf(value, sizeof value, "%d,%d,%d", kSlot[k][0], kSlot[k][1], kSlot[k][2]);
      WriteProfileString(profile::kSection, nkvl_test::SlotKey(profile::kColorKeyFormat, k).c_str(), value);
    }
    lock.appPalette = new AppPalette(nullptr, hwnd, profile::kSection, set, 3);
  }
  static std::uint32_t SlotPixel(int k) {
    return std::uint32_t{kSlot[k][0]} << 16 | std::uint32_t{kSlot[k][1]} << 8 | kSlot[k][2];
  }

  BitmapAnimation Frame(int x, int y, int w = kFrameSide, int h = kFrameSide) {
    frames.push_back(nkvl_test::MakeMonoFrame(w, h, Lit));
    return BitmapAnimation{frames.back(), static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                           static_cast<std::int16_t>(w), static_cast<std::int16_t>(h)};
  }
  static BitmapAnimation Empty() { return BitmapAnimation{EmptyStep, 0, 0, 0, 0}; }
  static BitmapAnimation End() { return BitmapAnimation{EndOfSequence, 0, 0, 0, 0}; }

  enum class Seen { Drawn, Absent, Broken };
  // Whether a frame placed at (left, top) of the window shows in a picture: every
  // lit pixel in the field colour and every other one untouched, or nothing at all.
  Seen Look(const Picture& p, int left, int top, int w, int h, std::uint32_t field) const {
    bool drawn = true, absent = true;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int sx = left + x, sy = top + y;
        if (sx < 0 || sy < 0 || sx >= width || sy >= height) continue;
        const std::uint32_t v = p[static_cast<std::size_t>(sy) * width + sx];
        const std::uint32_t bg = Background(sx, sy);
        if (v != bg) absent = false;
        if (v != (Lit(x, y) ? field : bg)) drawn = false;
      }
    return absent ? Seen::Absent : drawn ? Seen::Drawn : Seen::Broken;
  }

  const RECT desk = backend().desktopRect();
  const int width = desk.right - desk.left, height = desk.bottom - desk.top;
  nkvl_test::Harness lock{width, height, WS_EX_TOPMOST};
  const HWND hwnd = lock.hWnd;
  std::vector<HBITMAP> frames;
  std::vector<Picture> pictures;
  static constexpr BYTE kSlot[3][3] = {{200, 16, 16}, {16, 200, 16}, {10, 200, 90}};
};

TEST_F(FieldAnimationTest, UnknownPatternTypeDrawsNothingWaitsNotAndReleasesTheDC) {
  lock.pattern1[0] = lock.pattern2[0] = lock.pattern3[0] = Frame(0, 0);
  const Picture before = surface();
  for (int type : {3, -1}) {
    SCOPED_TRACE(type);
    pictures.clear();
    lock.PlayBitmapAnimation(100, 100, type, 60000, 1);
    // Only the release pushes to the screen; a wait would push once more.
    EXPECT_EQ(pictures.size(), 1u);
    EXPECT_EQ(surface(), before);
  }
}

// A swarm-like table with a trail of five: an empty step inside, five empty steps
// at the end, and a frame after the end marker that no step may draw.
TEST_F(FieldAnimationTest, EachStepShowsItsWindowOfEntriesUpToTheEndMarker) {
  BitmapAnimation* t = lock.pattern3;
  for (int k = 0; k < 8; ++k) t[k] = k == 3 ? Empty() : Frame(k * 10 - 40, -20);
  for (int k = 8; k < 13; ++k) t[k] = Empty();
  t[13] = End();
  t[14] = Frame(100, 100);
  const int px = 300, py = 200;
  const Picture before = surface();

  lock.PlayBitmapAnimation(px, py, 2, 1, 5);

  const std::vector<std::set<int>> expected = {
      {0, 1, 2, 4}, {1, 2, 4, 5}, {2, 4, 5, 6}, {4, 5, 6, 7}, {4, 5, 6, 7}, {5, 6, 7}, {6, 7}, {7}, {}, {}, {}, {}, {},
  };
  ASSERT_EQ(pictures.size(), expected.size() + 1);  // the steps, then the release
  for (std::size_t step = 0; step < expected.size(); ++step) {
    SCOPED_TRACE(step);
    std::set<int> drawn;
    for (int k : {0, 1, 2, 4, 5, 6, 7, 14}) {
      const Seen seen = Look(pictures[step], px + t[k].x, py + t[k].y, kFrameSide, kFrameSide, SlotPixel(2));
      EXPECT_NE(seen, Seen::Broken) << "entry " << k;
      if (seen == Seen::Drawn) drawn.insert(k);
    }
    EXPECT_EQ(drawn, expected[step]);
  }
  EXPECT_EQ(surface(), before);
}

TEST_F(FieldAnimationTest, NearTheEdgesTheVisiblePartIsDrawnAndNothingRemains) {
  lock.pattern1[0] = Frame(-20, -20, 40, 40);
  lock.pattern1[1] = Empty();
  lock.pattern1[2] = End();
  const Picture before = surface();
  const POINT points[] = {{2, 3}, {width - 3, height - 2}, {-15, height / 2}, {width + 100, -100}};
  for (const POINT& p : points) {
    SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
    pictures.clear();
    lock.PlayBitmapAnimation(p.x, p.y, 0, 1, 1);
    ASSERT_EQ(pictures.size(), 3u);
    const bool visible = p.x + 20 > 0 && p.x - 20 < width && p.y + 20 > 0 && p.y - 20 < height;
    EXPECT_EQ(Look(pictures[0], p.x - 20, p.y - 20, 40, 40, SlotPixel(0)), visible ? Seen::Drawn : Seen::Absent);
    EXPECT_EQ(surface(), before);
  }
}

TEST_F(FieldAnimationTest, PaletteDisplayPaintsTheSlotColourThroughTheAppPalette) {
  backend().caps = RC_PALETTE;
  MakePalette();
  ASSERT_NE(lock.appPalette->Palette(), nullptr);
  lock.pattern2[0] = Frame(-4, -4);
  lock.pattern2[1] = End();
  pictures.clear();
  lock.PlayBitmapAnimation(50, 60, 1, 1, 1);
  ASSERT_EQ(pictures.size(), 2u);
  // The default palette's static colours hold no such colour: only the selected
  // application palette gives it exactly.
  EXPECT_EQ(Look(pictures[0], 46, 56, kFrameSide, kFrameSide, SlotPixel(1)), Seen::Drawn);
}

TEST_F(FieldAnimationTest, WithoutAPaletteObjectTheDefaultFieldColourIsUsed) {
  delete lock.appPalette;
  lock.appPalette = nullptr;
  lock.pattern1[0] = Frame(-4, -4);
  lock.pattern1[1] = End();
  pictures.clear();
  lock.PlayBitmapAnimation(50, 60, 0, 1, 1);
  ASSERT_EQ(pictures.size(), 2u);
  EXPECT_EQ(Look(pictures[0], 46, 56, kFrameSide, kFrameSide, nkvl_test::kFieldPixel), Seen::Drawn);
}

TEST_F(FieldAnimationTest, TransparentOptionRepaintsTheWholeScreenAfterEachSequence) {
  lock.pattern1[0] = Frame(0, 0);
  lock.pattern1[1] = End();
  struct Case {
    int option;
    int repaints;
  };
  const Case cases[] = {{0, 0}, {kStartLocked, 0}, {kTransparent, 1}, {kTransparent | kStartLocked, 1}};
  for (const Case c : cases) {
    SCOPED_TRACE(c.option);
    lock.StartOption = c.option;
    const int before = backend().screenInvalidations;
    lock.PlayBitmapAnimation(10, 10, 0, 0, 1);
    EXPECT_EQ(backend().screenInvalidations - before, c.repaints);
  }
}

}  // namespace
