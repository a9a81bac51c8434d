// The whole program on a real X server, used as a person would: started with a
// fresh Windows directory, locked from its icon, clicked, typed at and closed.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "desktop.h"
#include "platform/kernel.h"
#include "support/audio_capture.h"
#include "support/temp_dir.h"
#include "x_client.h"

namespace {

using namespace std::chrono_literals;
using e2e::Eventually;

constexpr std::uint32_t kDesktop = 0x203040;  // the colour of the desktop under the lock
constexpr std::uint32_t kField = 0xFF8800;    // the default field colour 255,136,0
constexpr int kGrabSuccess = 0;
constexpr int kAlreadyGrabbed = 1;
constexpr char kSection[] = "Windows-Korvel";

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display in $DISPLAY";
    ASSERT_TRUE(x_.connected());
    desktop_ = x_.mapWindow(0, 0, x_.screenWidth(), x_.screenHeight(), kDesktop, false);
    capture_ = nkvl_test::TestWorkDir() + "/capture.raw";
  }

  // Starts the program in the test's Windows directory and working directory. On
  // a first start the pattern message comes and is answered with Return.
  void start(const std::vector<std::string>& args = {}, bool firstStart = false) {
    app_.reset();
    app_ = std::make_unique<e2e::ChildProcess>(
        NKVL_PROGRAM,
        std::map<std::string, std::string>{
            {"QT_QPA_PLATFORM", "xcb"}, {"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", capture_}},
        args);
    ASSERT_TRUE(app_->started());
    if (firstStart) {
      ASSERT_TRUE(Eventually([&] { return boxes_.box() && x_.focusWindow() == boxes_.box()->id; }, 15s))
          << "no pattern message with the keyboard focus";
      x_.key(XK_Return);
      // The box is modal: until it has gone, a click on the icon would be lost.
      ASSERT_TRUE(Eventually([&] { return !boxes_.box(); })) << "the pattern message stays";
    }
  }
  // A first start, ended again, so that later starts find the pattern file.
  void prepare() {
    start({}, true);
    ASSERT_TRUE(Eventually([&] { return windows_.icon().has_value(); }, 15s));
    closeFromIconMenu();
    ASSERT_EQ(app_->waitForExit(5s), 0);
  }
  void lock() {
    ASSERT_TRUE(Eventually([&] { return windows_.icon().has_value(); }, 15s)) << "no icon";
    const auto i = windows_.icon();
    x_.doubleClick(i->x + i->width / 2, i->y + i->height / 2);
    ASSERT_TRUE(Eventually([&] { return windows_.lockWindow().has_value(); })) << "the double click did not lock";
  }
  void closeFromIconMenu() {
    const auto i = windows_.icon();
    ASSERT_TRUE(i);
    x_.click(i->x + i->width / 2, i->y + i->height / 2);
    ASSERT_TRUE(Eventually([&] { return !x_.viewableOverrideRedirectWindows().empty(); })) << "no menu opened";
    x_.key(XK_Up);  // the last item: close
    x_.key(XK_Return);
  }
  void setSound(int slot, const std::string& value) {
    const std::string key = "ApplicationSound(" + std::to_string(slot) + ")";
    WriteProfileString(kSection, key.c_str(), value.c_str());
  }
  bool screenFree() {
    const bool free = x_.grabKeyboard() == kGrabSuccess;
    if (free) x_.ungrabKeyboard();
    return free;
  }

  // What a press at (cx, cy) shows, box by box, until the screen is clean again.
  struct Wave {
    int pictures = 0;     // screenshots that showed part of the wave
    int strayPixels = 0;  // pixels neither desktop nor field colour
    bool cleanAfter = false;
  };
  Wave pressAndWatch(int cx, int cy, int button) {
    const int bx = std::max(cx - 200, 0), by = std::max(cy - 200, 0);
    const int bw = std::min(400, x_.screenWidth() - bx), bh = std::min(400, x_.screenHeight() - by);
    Wave wave;
    x_.click(cx, cy, button);
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while (std::chrono::steady_clock::now() < deadline) {
      int lit = 0;
      for (std::uint32_t p : x_.image(bx, by, bw, bh)) {
        lit += p == kField;
        wave.strayPixels += p != kField && p != kDesktop;
      }
      if (lit) ++wave.pictures;
      if (!lit && wave.pictures) {
        wave.cleanAfter = true;
        break;
      }
    }
    return wave;
  }

  e2e::XClient x_;
  e2e::ProgramWindows windows_{x_, "Windows K.V.L"};
  e2e::ProgramWindows boxes_{x_, "Windows Korvel"};
  unsigned long desktop_ = 0;
  std::string capture_;
  std::unique_ptr<e2e::ChildProcess> app_;
};

TEST_F(ProgramTest, FirstStartAsksThenSitsAsAnIconWithAWholeProfile) {
  start({}, true);
  ASSERT_TRUE(Eventually([&] { return windows_.icon().has_value(); }, 15s)) << "no icon after the message";
  const auto icon = windows_.icon();
  const auto iconPixels = x_.image(icon->x, icon->y, icon->width, icon->height);
  EXPECT_NE(std::count(iconPixels.begin(), iconPixels.end(), kField), 0) << "the program's own icon is not shown";
  EXPECT_FALSE(windows_.lockWindow());
  EXPECT_TRUE(screenFree());

  // The frames are computed after the message and written as they come.
  const std::string pattern = nkvl_test::TestWorkDir() + "/nkvlbmp.dat";
  EXPECT_TRUE(Eventually([&] { return nkvl_test::ReadFile(pattern).size() == 109237u; }));
  const std::string ini = nkvl_test::ReadFile(nkvl_test::TestWindowsDir() + "/win.ini");
  for (const std::string& line :
       {std::string("[Windows-Korvel]"), std::string("DefaultPassword=\n"), "FieldPatternFile=" + pattern,
        std::string("ApplicationColor(0)=255,136,0"), std::string("ApplicationColor(1)=255,136,0"),
        std::string("ApplicationColor(2)=255,136,0"), std::string("ApplicationSound(0)=0\n"),
        std::string("ApplicationSound(4)=0\n"), std::string("AllSoundDisable=Off")})
    EXPECT_NE(ini.find(line), std::string::npos) << line << " in\n" << ini;
}

TEST_F(ProgramTest, EveryButtonSetsOffAWaveInTheFieldColourThatLeavesNoTrace) {
  prepare();
  start();
  lock();
  ASSERT_TRUE(Eventually([&] { return x_.pixel(640, 512) == kDesktop; })) << "the lock hides the desktop";
  const struct {
    int x, y, button;
  } presses[] = {{400, 400, 1}, {800, 600, 3}, {640, 300, 2}, {30, 20, 1}};
  for (const auto& p : presses) {
    SCOPED_TRACE(testing::Message() << "button " << p.button << " at " << p.x << "," << p.y);
    const Wave wave = pressAndWatch(p.x, p.y, p.button);
    EXPECT_GE(wave.pictures, 2) << "the wave was not seen step by step";
    EXPECT_EQ(wave.strayPixels, 0) << "a lit pixel in another colour, or the desktop changed";
    EXPECT_TRUE(wave.cleanAfter) << "the wave left a trace";
  }
  EXPECT_FALSE(screenFree());
}

TEST_F(ProgramTest, PressesInARowPlayOneAfterTheOther) {
  prepare();
  start();
  lock();
  const auto t0 = std::chrono::steady_clock::now();
  x_.click(300, 300);
  x_.click(900, 700);
  // The second wave only starts once the first one has ended.
  bool secondSeen = false;
  std::chrono::milliseconds secondAt{};
  EXPECT_TRUE(Eventually(
      [&] {
        for (std::uint32_t p : x_.image(700, 500, 400, 400))
          if (p == kField) {
            secondSeen = true;
            secondAt = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
            return true;
          }
        return false;
      },
      4s));
  ASSERT_TRUE(secondSeen);
  EXPECT_GE(secondAt.count(), 300) << "the second wave began before the first had played";
  EXPECT_TRUE(Eventually([&] {
    const auto a = x_.image(100, 100, 400, 400), b = x_.image(700, 500, 400, 400);
    return std::all_of(a.begin(), a.end(), [](std::uint32_t p) { return p == kDesktop; }) &&
           std::all_of(b.begin(), b.end(), [](std::uint32_t p) { return p == kDesktop; });
  }));
}

TEST_F(ProgramTest, OnlyThePasswordFollowedByReturnUnlocks) {
  prepare();
  WriteProfileString(kSection, "DefaultPassword", "kvl");
  start();
  lock();
  x_.type(U"kv");
  x_.key(XK_BackSpace);
  x_.type(U"vl");
  x_.key(XK_Return);  // "kv\bvl": the Backspace stays in the typed text
  x_.key(XK_Return);  // Return alone
  x_.type(U"abc");
  x_.key(XK_Return);
  x_.sync();
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(windows_.lockWindow()) << "a wrong text unlocked";
  EXPECT_FALSE(screenFree());

  x_.type(U"xyzkvl");
  x_.key(XK_Return);
  ASSERT_TRUE(Eventually([&] { return windows_.icon() && !windows_.lockWindow(); })) << "the password did not unlock";
  EXPECT_TRUE(Eventually([&] { return screenFree(); })) << "the grabs stay after the unlock";

  lock();  // the next lock needs the whole password again
  x_.key(XK_Return);
  x_.sync();
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(windows_.lockWindow());
}

TEST_F(ProgramTest, StartLockedShowsNoMessageAndPlaysNoSound) {
  prepare();
  nkvl_test::WriteSquareWave(nkvl_test::TestWorkDir() + "/deploy.wav", 300, 20000);
  setSound(3, "1" + nkvl_test::TestWorkDir() + "/deploy.wav");
  start({"-o"});
  ASSERT_TRUE(Eventually([&] { return windows_.lockWindow().has_value(); }, 15s));
  EXPECT_FALSE(boxes_.box());
  EXPECT_FALSE(windows_.icon());
  EXPECT_FALSE(screenFree());
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(nkvl_test::ReadCapture(capture_).loudest(0), 0) << "a sound played at a locked start";
}

TEST_F(ProgramTest, ImpactSoundPlaysDuringTheWaveAndTheVanishSoundAtTheUnlock) {
  prepare();
  const std::string impact = nkvl_test::TestWorkDir() + "/impact.wav";
  const std::string vanish = nkvl_test::TestWorkDir() + "/vanish.wav";
  nkvl_test::WriteSquareWave(impact, 1000, 20000);
  nkvl_test::WriteSquareWave(vanish, 300, 6000);
  for (int slot = 0; slot < 3; ++slot) setSound(slot, "1" + impact);
  setSound(4, "1" + vanish);
  start();
  lock();

  const auto pressed = std::chrono::steady_clock::now();
  const Wave wave = pressAndWatch(640, 512, 1);
  ASSERT_GE(wave.pictures, 1);
  nkvl_test::Capture c = nkvl_test::ReadCapture(capture_);
  const std::chrono::duration<double, std::milli> sincePress = std::chrono::steady_clock::now() - pressed;
  const std::size_t soundAt = c.startOfSound(0, 15000);
  ASSERT_LT(soundAt, c.frames()) << "no impact sound";
  // The device opens for the sound and is captured in real time from then: the
  // sound starts while the wave (19 steps of 20 ms at the least) is on the screen.
  EXPECT_LT(sincePress.count() - c.msBefore(soundAt), 380);

  x_.key(XK_Return);  // empty password
  ASSERT_TRUE(Eventually([&] { return windows_.icon().has_value(); }));
  const std::size_t unlockedAt = nkvl_test::ReadCapture(capture_).frames();
  // The quieter vanish sound replaces the impact sound: most of its 300 ms at its level.
  EXPECT_TRUE(Eventually([&] {
    const nkvl_test::Capture after = nkvl_test::ReadCapture(capture_);
    std::size_t atVanishLevel = 0;
    for (std::size_t i = unlockedAt - std::min(unlockedAt, nkvl_test::Frames(200)); i < after.frames(); ++i)
      atVanishLevel += after.peak[i] > 4000 && after.peak[i] < 8000;
    return atVanishLevel > nkvl_test::Frames(200);
  })) << "no vanish sound at the unlock";
}

TEST_F(ProgramTest, SoundsStaySilentWhenDisabledOrMissing) {
  prepare();
  const std::string impact = nkvl_test::TestWorkDir() + "/impact.wav";
  nkvl_test::WriteSquareWave(impact, 300, 20000);
  const struct {
    const char* name;
    std::string slotValue;
    const char* allDisable;
  } cases[] = {{"all sounds disabled", "1" + impact, "On"},
               {"missing file", "1" + nkvl_test::TestWorkDir() + "/missing.wav", "Off"},
               {"slot not used", "0" + impact, "Off"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (int slot = 0; slot < 3; ++slot) setSound(slot, c.slotValue);
    WriteProfileString(kSection, "AllSoundDisable", c.allDisable);
    std::remove(capture_.c_str());
    start();
    lock();
    const Wave wave = pressAndWatch(640, 512, 1);
    EXPECT_GE(wave.pictures, 1);
    EXPECT_EQ(nkvl_test::ReadCapture(capture_).loudest(0), 0);
    x_.key(XK_Return);
    ASSERT_TRUE(Eventually([&] { return windows_.icon().has_value(); }));
    closeFromIconMenu();
    ASSERT_EQ(app_->waitForExit(5s), 0);
  }
}

TEST_F(ProgramTest, CloseIsIgnoredWhileLockedAndTheIconMenuEndsTheProgram) {
  prepare();
  start();
  lock();
  x_.requestClose(windows_.lockWindow()->id);
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(windows_.lockWindow());
  EXPECT_FALSE(app_->waitForExit(0ms));
  x_.key(XK_Return);
  ASSERT_TRUE(Eventually([&] { return windows_.icon().has_value(); }));
  closeFromIconMenu();
  EXPECT_EQ(app_->waitForExit(5s), 0);
}

}  // namespace
