// What the lock shows of the desktop under it: with -t the live desktop, without
// it the desktop as it was when the lock came; and in both every picture of a wave
// is exactly one of its steps. Started locked, it covers before anything else.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <functional>
#include <vector>

#include "expected_wave.h"
#include "program_fixture.h"

namespace {

using namespace std::chrono_literals;
using e2e::Eventually;
using e2e::kDesktop;
using nkvl_test::kFieldPixel;

class WhatTheLockShowsTest : public e2e::ProgramTest {
 protected:
  // What a press at (cx, cy) shows over a desktop whose colour at each point is
  // known, picture by picture, compared with every step the waves have.
  struct ExactWave {
    int pictures = 0;         // pictures that showed part of the wave
    int unknownSteps = 0;     // pictures whose lit pixels are no step of a wave
    int wrongDesktop = 0;     // pixels, not lit, that are not the desktop's
    bool cleanAfter = false;  // the box shows the desktop again afterwards
  };
  ExactWave pressAndCompare(const e2e::ExpectedWaves& waves, int cx, int cy,
                            const std::function<std::uint32_t(int x, int y)>& desktop) {
    ExactWave wave;
    x_.click(cx, cy);
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    std::vector<std::uint8_t> lit;
    while (std::chrono::steady_clock::now() < deadline) {
      const std::vector<std::uint32_t> box = x_.image(waves.x, waves.y, waves.width, waves.height);
      lit.assign(box.size(), 0);
      int wrong = 0;
      for (std::size_t i = 0; i < box.size(); ++i) {
        lit[i] = box[i] == kFieldPixel;
        const int x = waves.x + static_cast<int>(i) % waves.width, y = waves.y + static_cast<int>(i) / waves.width;
        wrong += !lit[i] && box[i] != desktop(x, y);
      }
      if (std::find(lit.begin(), lit.end(), 1) == lit.end()) {
        if (!wave.pictures) continue;
        wave.cleanAfter = wrong == 0;
        break;
      }
      ++wave.pictures;
      wave.unknownSteps += waves.steps.count(lit) == 0;
      wave.wrongDesktop += wrong;
    }
    return wave;
  }
  bool lockAbove(unsigned long window) {
    const auto lock = windows_.lockWindow();
    if (!lock) return false;
    const auto order = x_.stackingOrder();
    const auto at = [&](unsigned long w) { return std::find(order.begin(), order.end(), w) - order.begin(); };
    return at(lock->id) < static_cast<std::ptrdiff_t>(order.size()) && at(lock->id) > at(window);
  }
};

// With -t what changes under the lock is seen at once, each wave is drawn exactly
// over the desktop as it is and leaves nothing, a repaint of every window is asked
// after it, and the lock holds the input as ever.
TEST_F(WhatTheLockShowsTest, TransparentLockShowsTheLiveDesktopUnderExactWaves) {
  prepare();
  constexpr int kSplit = 300;  // the root shows above, another client's window below
  x_.destroy(desktop_);
  x_.paintRoot(0x102030);
  const unsigned long other = x_.mapWindow(0, kSplit, x_.screenWidth(), x_.screenHeight() - kSplit, kDesktop, false);
  start({"-t", "-o"});
  ASSERT_TRUE(Eventually([&] { return windows_.lockWindow().has_value(); }, 15s));
  EXPECT_TRUE(Eventually([&] { return lockAbove(other); }));
  EXPECT_FALSE(screenFree());
  EXPECT_EQ(x_.grabPointer(), e2e::kAlreadyGrabbed);

  std::uint32_t root = 0x304050, below = 0x405060;
  x_.paintRoot(root);
  x_.paint(other, below);
  EXPECT_TRUE(Eventually([&] { return x_.pixel(10, 10) == root && x_.pixel(10, kSplit + 10) == below; }))
      << "the change under the lock is not seen";

  // The box spans both; the pointer lands where the lock shows nothing of its own.
  // Near the corners the screen's edges cut the box: the wave's first and last
  // columns and rows there are the screen's.
  const int cx = 640, cy = kSplit;
  const struct {
    int x, y, presses;
    const char* where;
  } points[] = {{cx, cy, 4, "over both"},
                {100, 100, 3, "the box cut by the left and top edges"},
                {x_.screenWidth() - 100, x_.screenHeight() - 100, 3, "the box cut by the right and bottom edges"}};
  const auto desktop = [&](int, int y) { return y < kSplit ? root : below; };
  for (const auto& at : points) {
    const e2e::ExpectedWaves waves = e2e::WavesAt(at.x, at.y, x_.screenWidth(), x_.screenHeight());
    for (int press = 0; press < at.presses; ++press) {
      SCOPED_TRACE(testing::Message() << at.where << ", press " << press);
      x_.exposedWhole(other);  // from here on
      const ExactWave wave = pressAndCompare(waves, at.x, at.y, desktop);
      EXPECT_GE(wave.pictures, 2);
      EXPECT_EQ(wave.unknownSteps, 0) << "a picture showed no step of a wave";
      EXPECT_EQ(wave.wrongDesktop, 0) << "the wave changed pixels it does not light";
      EXPECT_TRUE(wave.cleanAfter) << "the wave left a trace";
      EXPECT_TRUE(Eventually([&] { return x_.exposedWhole(other); })) << "no repaint was asked after the wave";
    }
  }

  below = kDesktop;
  x_.paint(other, below);
  EXPECT_TRUE(Eventually([&] { return x_.pixel(cx, cy + 50) == below; }));
  unlockWith(U"");
  ASSERT_TRUE(Eventually([&] { return windows_.icon() && !windows_.lockWindow(); })) << "the password did not unlock";
  EXPECT_TRUE(Eventually([&] { return screenFree(); }));
}

// Without -t the lock shows the desktop as it was when it came, whatever changes
// under it.
TEST_F(WhatTheLockShowsTest, OpaqueLockShowsTheDesktopAsItWasUnderExactWaves) {
  prepare();
  start({"-o"});
  ASSERT_TRUE(Eventually([&] { return windows_.lockWindow().has_value(); }, 15s));
  x_.paint(desktop_, 0x405060);
  x_.paintRoot(0x304050);

  // The waves come after the change (the lock has drawn since) and show the old
  // desktop around them and after them, as the rest of the screen does.
  const e2e::ExpectedWaves waves = e2e::WavesAt(640, 512, x_.screenWidth(), x_.screenHeight());
  for (int press = 0; press < 4; ++press) {
    SCOPED_TRACE(press);
    const ExactWave wave = pressAndCompare(waves, 640, 512, [](int, int) { return kDesktop; });
    EXPECT_GE(wave.pictures, 2);
    EXPECT_EQ(wave.unknownSteps, 0);
    EXPECT_EQ(wave.wrongDesktop, 0);
    EXPECT_TRUE(wave.cleanAfter);
    EXPECT_EQ(x_.pixel(640, 512), kDesktop);
    EXPECT_EQ(x_.pixel(5, 5), kDesktop);
  }
}

// With Qt's scaling on, as a high-resolution screen has it, the lock is still the
// screen in device pixels: exactly its size, each wave at the pointer, pixel for
// pixel the unscaled frames; the password unlocks as ever.
struct Scaling {
  const char* name;
  const char* scaleFactor;  // QT_SCALE_FACTOR, or null
  const char* resources;    // X resources merged for the program's start, or null
};

class ScaledLockTest : public WhatTheLockShowsTest, public testing::WithParamInterface<Scaling> {
 protected:
  void TearDown() override {
    if (GetParam().resources) {
      EXPECT_EQ(std::system("xrdb -remove"), 0);
    }
  }
};

TEST_P(ScaledLockTest, TheLockIsTheScreenInDevicePixelsAndEachWaveIsExact) {
  prepare();
  if (GetParam().scaleFactor) env_["QT_SCALE_FACTOR"] = GetParam().scaleFactor;
  if (GetParam().resources) {
    ASSERT_EQ(std::system(("echo '" + std::string(GetParam().resources) + "' | xrdb -merge").c_str()), 0);
  }
  start();
  // The icon tile scales with the rest: twice its unscaled 96 x 80.
  ASSERT_TRUE(Eventually([&] { return windows_.icon().has_value(); }, 15s));
  EXPECT_EQ(windows_.icon()->width, 192);
  lock();  // found only at exactly the screen's size
  const int cx = 1001, cy = 799;  // odd and even: no scaled coordinate lands there by chance
  const e2e::ExpectedWaves waves = e2e::WavesAt(cx, cy, x_.screenWidth(), x_.screenHeight());
  for (int press = 0; press < 2; ++press) {
    SCOPED_TRACE(press);
    const ExactWave wave = pressAndCompare(waves, cx, cy, [](int, int) { return kDesktop; });
    EXPECT_GE(wave.pictures, 2);
    EXPECT_EQ(wave.unknownSteps, 0) << "a picture is no step of the unscaled waves at the pointer";
    EXPECT_EQ(wave.wrongDesktop, 0);
    EXPECT_TRUE(wave.cleanAfter);
  }
  unlockWith(U"");
  EXPECT_TRUE(Eventually([&] { return windows_.icon() && !windows_.lockWindow() && screenFree(); }));
}

INSTANTIATE_TEST_SUITE_P(HighDpi, ScaledLockTest,
                         testing::Values(Scaling{"ScaleFactor2", "2", nullptr},
                                         Scaling{"XftDpi192", nullptr, "Xft.dpi: 192"}),
                         [](const testing::TestParamInfo<Scaling>& info) { return std::string(info.param.name); });

// With --hide-desktop every lock, the early one and the next from the icon, is
// black: no pixel of the desktop under it, the waves drawn exactly on black.
TEST_F(WhatTheLockShowsTest, AHiddenDesktopLockIsBlackUnderExactWaves) {
  prepare();
  start({"--hide-desktop", "-o"});
  const auto black = [&] {
    const std::vector<std::uint32_t> screen = x_.image(0, 0, x_.screenWidth(), x_.screenHeight());
    return std::all_of(screen.begin(), screen.end(), [](std::uint32_t p) { return p == 0; });
  };
  const e2e::ExpectedWaves waves = e2e::WavesAt(640, 512, x_.screenWidth(), x_.screenHeight());
  for (const char* how : {"started locked", "locked from the icon"}) {
    SCOPED_TRACE(how);
    if (how[0] == 'l') lock();
    ASSERT_TRUE(Eventually([&] { return windows_.lockWindow().has_value(); }, 15s));
    EXPECT_FALSE(screenFree());
    EXPECT_TRUE(Eventually(black)) << "the lock shows something but black";
    const ExactWave wave = pressAndCompare(waves, 640, 512, [](int, int) { return 0u; });
    EXPECT_GE(wave.pictures, 2);
    EXPECT_EQ(wave.unknownSteps, 0);
    EXPECT_EQ(wave.wrongDesktop, 0) << "pixels neither black nor the wave's";
    EXPECT_TRUE(wave.cleanAfter);
    unlockWith(U"");
    ASSERT_TRUE(Eventually([&] { return windows_.icon() && !windows_.lockWindow() && screenFree(); }, 10s));
    EXPECT_EQ(x_.pixel(640, 512), kDesktop) << "the desktop is not back after the unlock";
  }
}

// Started locked for the first time, the screen is covered at once: the message
// about the frames to compute shows over the lock and never holds it up.
TEST_F(WhatTheLockShowsTest, AFirstStartLockedCoversAtOnceAndAsksOverTheLock) {
  start({"-o"});
  ASSERT_TRUE(Eventually([&] { return boxes_.box() && x_.focusWindow() == boxes_.box()->id; }, 15s))
      << "no pattern message with the keyboard focus";
  EXPECT_TRUE(windows_.lockWindow()) << "the lock waits for the message";
  EXPECT_FALSE(screenFree());
  EXPECT_FALSE(windows_.icon());
  x_.key(XK_Return);
  ASSERT_TRUE(Eventually([&] { return !boxes_.box(); }));
  EXPECT_TRUE(Eventually([&] { return x_.pixel(640, 512) == kDesktop; })) << "the message leaves a trace";
  const Wave wave = pressAndWatch(640, 512, 1);
  EXPECT_GE(wave.pictures, 1);
  EXPECT_TRUE(wave.cleanAfter);
  unlockWith(U"");
  EXPECT_TRUE(Eventually([&] { return windows_.icon() && !windows_.lockWindow() && screenFree(); }, 10s));
}

}  // namespace
