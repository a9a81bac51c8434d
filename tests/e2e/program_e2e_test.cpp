// The whole program on a real X server, used as a person would: started with a
// fresh Windows directory, locked from its icon, clicked, typed at and closed.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "desktop.h"
#include "platform/core/icon.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "program_fixture.h"
#include "common/profile_keys.h"
#include "support/audio_capture.h"
#include "support/field.h"
#include "support/profile.h"
#include "support/temp_dir.h"
#include "x_client.h"

namespace {

using namespace std::chrono_literals;
using e2e::DialogsTest;
using e2e::Eventually;
using e2e::kDesktop;
using e2e::kGrabSuccess;
using e2e::ProgramTest;
using nkvl_test::kFieldPixel;
using nkvl_test::kWaveBox;
using profile::kSection;


TEST_F(ProgramTest, FirstStartAsksThenSitsAsAnIconWithAWholeProfile) {
  start({}, true);
  ASSERT_TRUE(Eventually([&] { return windows_.icon().has_value(); }, 15s)) << "no icon after the message";
  const auto icon = windows_.icon();
  // Mapped first, painted a moment later.
  EXPECT_TRUE(Eventually([&] {
    const auto pixels = x_.image(icon->x, icon->y, icon->width, icon->height);
    return std::count(pixels.begin(), pixels.end(), kFieldPixel) != 0;
  })) << "the program's own icon is not shown";
  EXPECT_FALSE(windows_.lockWindow());
  EXPECT_TRUE(screenFree());

  // The frames are computed after the message and written as they come.
  // Next to win.ini, not in the working directory.
  const std::string pattern = nkvl_test::TestWindowsDir() + "/nkvlbmp.dat";
  EXPECT_TRUE(Eventually([&] { return nkvl_test::ReadFile(pattern).size() == 109237u; }));
  const std::string ini = nkvl_test::WinIni();
  using nkvl_test::SlotKey;
  const std::string colour = std::string("=") + nkvl_test::kDefaultColorValue;
  for (const std::string& line :
       {std::string("[") + kSection + "]", std::string(profile::kPasswordKey) + "=\n",
        std::string(profile::kPatternFileKey) + "=" + pattern, SlotKey(profile::kColorKeyFormat, 0) + colour,
        SlotKey(profile::kColorKeyFormat, 1) + colour, SlotKey(profile::kColorKeyFormat, 2) + colour,
        SlotKey(profile::kSoundKeyFormat, 0) + "=0\n", SlotKey(profile::kSoundKeyFormat, 4) + "=0\n",
        std::string(profile::kAllSoundDisableKey) + "=Off"})
    EXPECT_NE(ini.find(line), std::string::npos) << line << " in\n" << ini;
  EXPECT_FALSE(std::filesystem::exists(nkvl_test::TestWorkDir() + "/nkvlbmp.dat"));
}

TEST_F(ProgramTest, EveryWindowCarriesTheIconAtEverySizeAndTheDesktopIconStaysOutOfTaskBars) {
  const std::vector<std::pair<int, int>> sizes = {{16, 16}, {22, 22}, {24, 24},   {32, 32},
                                                  {48, 48}, {64, 64}, {128, 128}, {256, 256}};
  auto sorted = [](std::vector<std::pair<int, int>> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  start();
  ASSERT_TRUE(Eventually([&] { return boxes_.box().has_value(); }, 15s)) << "no pattern message";
  EXPECT_EQ(sorted(x_.iconSizes(boxes_.box()->id)), sizes) << "the message box";
  x_.key(XK_Return);
  ASSERT_TRUE(Eventually([&] { return windows_.icon().has_value(); }, 15s));
  const auto tile = windows_.icon();
  EXPECT_EQ(sorted(x_.iconSizes(tile->id)), sizes) << "the desktop icon";
  const std::vector<std::string> state = x_.netWmState(tile->id);
  for (const char* s : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"})
    EXPECT_NE(std::find(state.begin(), state.end(), s), state.end()) << s;

  // The tile shows the picture drawn for 32 pixels, unscaled, over its own colour.
  const auto icon = platform::IconPixels(LoadIcon(nullptr, "nkvl"));
  ASSERT_TRUE(icon);
  const auto picture = std::find_if(icon->pictures.begin(), icon->pictures.end(),
                                    [](const platform::IconPicture& p) { return p.width == 32; });
  ASSERT_NE(picture, icon->pictures.end());
  constexpr std::uint32_t kTileColour = 0x008080;
  // The channels that differ from the picture drawn over the tile's colour.
  const auto differing = [&] {
    const std::vector<std::uint32_t> shown = x_.image(tile->x + (tile->width - 32) / 2, tile->y + 6, 32, 32);
    if (shown.size() != 32u * 32u) return -1;
    int count = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      const std::uint32_t src = picture->argb[i], alpha = src >> 24;
      for (int shift : {0, 8, 16}) {
        const int want =
            static_cast<int>((((src >> shift) & 0xFF) * alpha + ((kTileColour >> shift) & 0xFF) * (255 - alpha)) / 255);
        count += std::abs(static_cast<int>((shown[i] >> shift) & 0xFF) - want) > 2;
      }
    }
    return count;
  };
  // Mapped first, painted a moment later.
  EXPECT_TRUE(Eventually([&] { return differing() == 0; }))
      << differing() << " channels: the desktop icon does not show the 32-pixel picture as drawn";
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
  // The wave box around a press.
  const auto box = [&](int cx, int cy) { return x_.image(cx - kWaveBox / 2, cy - kWaveBox / 2, kWaveBox, kWaveBox); };
  const auto t0 = std::chrono::steady_clock::now();
  x_.click(300, 300);
  x_.click(900, 700);
  // The second wave only starts once the first one has ended.
  bool secondSeen = false;
  std::chrono::milliseconds secondAt{};
  EXPECT_TRUE(Eventually(
      [&] {
        for (std::uint32_t p : box(900, 700))
          if (p == kFieldPixel) {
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
    const auto a = box(300, 300), b = box(900, 700);
    return std::all_of(a.begin(), a.end(), [](std::uint32_t p) { return p == kDesktop; }) &&
           std::all_of(b.begin(), b.end(), [](std::uint32_t p) { return p == kDesktop; });
  }));
}

TEST_F(ProgramTest, OnlyThePasswordFollowedByReturnUnlocks) {
  prepare();
  WriteProfileString(kSection, profile::kPasswordKey, "kvl");
  start();
  lock();
  x_.type(U"kv");
  x_.key(XK_BackSpace);
  x_.type(U"vl");
  x_.key(XK_Return);  // "kv\bvl": the Backspace stays in the typed text
  x_.key(XK_Return);  // Return alone
  x_.type(U"abc");
  x_.key(XK_Return);
  EXPECT_TRUE(lockHandledInput()) << "a wrong text unlocked";
  EXPECT_TRUE(windows_.lockWindow()) << "a wrong text unlocked";
  EXPECT_FALSE(screenFree());

  x_.type(U"xyzkvl");
  x_.key(XK_Return);
  ASSERT_TRUE(Eventually([&] { return windows_.icon() && !windows_.lockWindow(); })) << "the password did not unlock";
  EXPECT_TRUE(Eventually([&] { return screenFree(); })) << "the grabs stay after the unlock";

  lock();  // the next lock needs the whole password again
  x_.key(XK_Return);
  EXPECT_TRUE(lockHandledInput()) << "Return alone unlocked";
  EXPECT_TRUE(windows_.lockWindow());
}

TEST_F(ProgramTest, StartLockedShowsNoMessageAndPlaysNoSound) {
  prepare();
  nkvl_test::WriteSquareWave(nkvl_test::TestWorkDir() + "/deploy.wav", 300, 20000);
  setSound(3, "1" + nkvl_test::TestWorkDir() + "/deploy.wav");
  start({"-o"});
  ASSERT_TRUE(Eventually([&] { return windows_.lockWindow().has_value(); }, 15s));
  EXPECT_FALSE(screenFree());
  // Past the lock's start: a press is handled after it (a wave plays no sound here).
  ASSERT_TRUE(lockHandledInput()) << "the lock took no press";
  EXPECT_FALSE(boxes_.box());
  EXPECT_FALSE(windows_.icon());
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

// The impact stays silent; a quieter lock sound (the menu's lock plays it) opens
// the device first, so that the silence is one the capture went on through. With
// every sound disabled the device never opens.
TEST_F(ProgramTest, SoundsStaySilentWhenDisabledOrMissing) {
  prepare();
  const std::string impact = nkvl_test::TestWorkDir() + "/impact.wav";
  const std::string deploy = nkvl_test::TestWorkDir() + "/deploy.wav";
  nkvl_test::WriteSquareWave(impact, 300, 20000);
  nkvl_test::WriteSquareWave(deploy, 100, 6000);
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
    setSound(3, "1" + deploy);
    const bool allOff = std::string(c.allDisable) == "On";
    WriteProfileString(kSection, profile::kAllSoundDisableKey, c.allDisable);
    std::remove(capture_.c_str());
    start();
    e2e::ProgramWindows reminder{x_, "Confirm Password"};
    pickFromIconMenu(0);  // 画面のロック
    ASSERT_TRUE(Eventually([&] { return reminder.box() && x_.focusWindow() == reminder.box()->id; }))
        << "no reminder with the keyboard focus";
    x_.key(XK_Return);
    ASSERT_TRUE(Eventually([&] { return windows_.lockWindow().has_value(); })) << "OK did not lock";
    nkvl_test::Capture sound;
    const auto captured = [&](const std::function<bool()>& done) {
      return Eventually([&] {
        sound = nkvl_test::ReadCapture(capture_);
        return done();
      });
    };
    if (!allOff) {
      EXPECT_TRUE(captured([&] {
        return sound.loudest(0) > 4000 && sound.frames() > sound.endOfSound(0) + nkvl_test::Frames(50);
      })) << "the lock sound was not heard: " << sound.frames() << " frames, the loudest " << sound.loudest(0);
    }
    const Wave wave = pressAndWatch(640, 512, 1);
    EXPECT_GE(wave.pictures, 1);
    if (allOff) {
      EXPECT_EQ(nkvl_test::ReadCapture(capture_).frames(), 0u) << "the device opened";
    } else {
      const std::size_t after = nkvl_test::ReadCapture(capture_).frames();
      EXPECT_TRUE(captured([&] { return sound.frames() >= after + nkvl_test::Frames(400); }))
          << "the capture stopped (" << sound.frames() << " frames): no silence shown";
      EXPECT_EQ(sound.loudFrames(0, 15000), 0u) << "the impact was heard";
    }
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
  EXPECT_TRUE(lockHandledInput()) << "the close ended the lock";
  EXPECT_TRUE(windows_.lockWindow());
  EXPECT_FALSE(app_->waitForExit(0ms));
  x_.key(XK_Return);
  ASSERT_TRUE(Eventually([&] { return windows_.icon().has_value(); }));
  closeFromIconMenu();
  EXPECT_EQ(app_->waitForExit(5s), 0);
}

TEST_F(ProgramTest, WithExitAfterUnlockTheUnlockEndsTheProgramWithZero) {
  // The auto-lock line starts locked; without -o the first lock from the icon counts.
  for (const bool startLocked : {true, false}) {
    SCOPED_TRACE(startLocked ? "-o --exit-after-unlock" : "--exit-after-unlock");
    if (startLocked) prepare();
    WriteProfileString(kSection, "DefaultPassword", "kvl");
    if (startLocked) {
      start({"-o", "--exit-after-unlock"});
      ASSERT_TRUE(Eventually([&] { return windows_.lockWindow().has_value(); }, 15s)) << "not locked";
    } else {
      start({"--exit-after-unlock"});
      ASSERT_TRUE(Eventually([&] { return windows_.icon().has_value(); }, 15s));
      lock();  // still there to lock
      EXPECT_FALSE(app_->waitForExit(0ms)) << "ended before any lock";
    }
    EXPECT_FALSE(screenFree());
    unlockWith(U"wrong");
    EXPECT_TRUE(lockHandledInput()) << "a wrong password ended the lock";
    EXPECT_FALSE(app_->waitForExit(0ms)) << "a wrong password ended the program";
    EXPECT_TRUE(windows_.lockWindow());
    unlockWith(U"kvl");
    EXPECT_EQ(app_->waitForExit(5s), 0);
    EXPECT_TRUE(Eventually([&] { return screenFree(); })) << "the grabs outlive the program";
    EXPECT_FALSE(windows_.lockWindow());
    EXPECT_FALSE(windows_.icon());
  }
}

// The output in normal use: a first start with its message, a lock, a message from
// another client, a click, the unlock, the close. The sound back end probes the
// machine's devices with the driver a desktop would use.
TEST_F(ProgramTest, ANormalRunPrintsNothing) {
  const std::string out = nkvl_test::TestWorkDir() + "/stdout", err = nkvl_test::TestWorkDir() + "/stderr";
  env_["SDL_AUDIODRIVER"] = "";
  env_.erase("SDL_DISKAUDIOFILE");
  start({}, true, {out, err});
  lock();
  // Window managers and tray hosts send messages of their own.
  x_.sendClientMessage(windows_.lockWindow()->id, "_NKVL_TEST_UNKNOWN_MESSAGE");
  pressAndWatch(640, 512, 1);
  x_.key(XK_Return);
  ASSERT_TRUE(Eventually([&] { return windows_.icon().has_value(); }));
  closeFromIconMenu();
  ASSERT_EQ(app_->waitForExit(5s), 0);
  EXPECT_EQ(nkvl_test::ReadFile(out), "");
  EXPECT_EQ(nkvl_test::ReadFile(err), "");
}

// Inputs that must never open, hang or change a thing: a profile that cannot be
// read and a stored password the lock cannot take refuse the lock, with the reason.
struct RefusalCase {
  const char* name;
  std::function<void(const std::string& ini)> make;
  std::string reason;   // part of the message
  std::string english;  // the same in an English terminal
};

// The profile of a first start (every key there, so that a start writes nothing)
// with the password replaced.
std::vector<RefusalCase> RefusalCases(const std::string& prepared) {
  const std::string ini = nkvl_test::TestWindowsDir() + "/win.ini";
  const std::string unreadable = "設定ファイル " + ini + " を読み込めません";
  const std::string unreadableEn = "The settings file " + ini + " cannot be read";
  const auto password = [prepared](const std::string& value) {
    return [prepared, value](const std::string& path) {
      std::string text = prepared;
      const std::size_t at = text.find("DefaultPassword=\n");
      if (at == std::string::npos) std::abort();
      nkvl_test::WriteFile(path, text.replace(at, 17, "DefaultPassword=" + value + "\n"));
    };
  };
  return {
      {"win.ini is a directory", [](const std::string& path) { mkdir(path.c_str(), 0700); },
       unreadable + "(通常のファイルではありません)", unreadableEn + " (not a regular file)"},
      {"win.ini is a FIFO", [](const std::string& path) { mkfifo(path.c_str(), 0600); },
       unreadable + "(通常のファイルではありません)", unreadableEn + " (not a regular file)"},
      {"win.ini is a sparse 2 GB file",
       [](const std::string& path) {
         nkvl_test::WriteFile(path, "[Windows-Korvel]\nDefaultPassword=\n");
         if (truncate(path.c_str(), off_t{2} << 30) != 0) std::abort();
       },
       unreadable + "(1 MB を超えています)", unreadableEn + " (larger than 1 MB)"},
      // What a start once made of a file with a byte-order mark: which value holds?
      {"DefaultPassword twice, once empty",
       [prepared](const std::string& path) {
         nkvl_test::WriteFile(path, "\xEF\xBB\xBF[Windows-Korvel]\r\nDefaultPassword=secret\r\n" + prepared);
       },
       unreadable + "(同じキーが2つ以上あります)", unreadableEn + " (a key given more than once)"},
      {"win.ini saved as UTF-16",
       [](const std::string& path) {
         nkvl_test::WriteFile(path, std::string("\xFF\xFE[\0W\0]\0\n\0", 10));
       },
       unreadable + "(UTF-16 で保存されています)", unreadableEn + " (saved as UTF-16)"},
      {"a password of 120 bytes", password(std::string(120, 'p')), "DefaultPassword が 99 バイトを超えています",
       "DefaultPassword in win.ini is longer than 99 bytes"},
      {"a password written as UTF-8", password("パスワード"), "DefaultPassword がコードページ 932 の文字ではありません",
       "DefaultPassword in win.ini is not in code page 932"},
      {"a password in hiragana, which no key types", password("\x82\xA0\x82\xA2\x82\xA4"),  // あいう
       "DefaultPassword にキーで入力できない文字があります", "DefaultPassword in win.ini holds a character no key types"},
  };
}

// win.ini as editors and hands leave it (a byte-order mark, two parts of the
// section, the password in quotation marks): the lock takes the password meant.
TEST_F(ProgramTest, AHandEditedProfileLocksWithThePasswordItHolds) {
  prepare();
  const std::string ini = nkvl_test::TestWindowsDir() + "/win.ini";
  std::string prepared = nkvl_test::ReadFile(ini);
  prepared.erase(prepared.find("DefaultPassword=\n"), 17);
  const std::string bom = "\xEF\xBB\xBF";
  const struct {
    const char* name;
    std::string text;
  } rows[] = {
      {"a byte-order mark, LF", bom + "[Windows-Korvel]\nDefaultPassword=kvl\n" + prepared},
      {"a byte-order mark, CRLF", bom + "[Windows-Korvel]\r\nDefaultPassword=kvl\r\n" + prepared},
      {"the password in a second part of the section", prepared + "[Other]\nX=1\n[Windows-Korvel]\nDefaultPassword=kvl\n"},
      {"the password in quotation marks", "[Windows-Korvel]\nDefaultPassword=\"kvl\"\n" + prepared},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    nkvl_test::WriteFile(ini, row.text);
    start({"-o"});
    ASSERT_TRUE(Eventually([&] { return windows_.lockWindow().has_value(); }, 15s)) << "-o did not lock";
    x_.key(XK_Return);
    x_.type(U"\"klv\"");
    x_.key(XK_Return);
    EXPECT_TRUE(lockHandledInput());
    EXPECT_TRUE(windows_.lockWindow()) << "Return alone or a wrong password unlocked";
    EXPECT_FALSE(screenFree());
    unlockWith(U"kvl");
    EXPECT_TRUE(Eventually([&] { return !windows_.lockWindow() && screenFree(); })) << "the password did not unlock";
    kill(app_->pid(), SIGTERM);
    EXPECT_EQ(app_->waitForExit(5s), 0);
    const std::string after = nkvl_test::ReadFile(ini);
    EXPECT_EQ(after.starts_with(bom), row.text.starts_with(bom));
    EXPECT_EQ(std::count(after.begin(), after.end(), '['), std::count(row.text.begin(), row.text.end(), '['))
        << "a section was added:\n" << after;
  }
}

// The kind, size and time of an entry: what a refused start must leave as it was.
std::string Stamp(const std::string& path) {
  struct stat st{};
  if (lstat(path.c_str(), &st) != 0) return "missing";
  return std::to_string(st.st_mode) + "/" + std::to_string(st.st_size) + "/" + std::to_string(st.st_mtim.tv_sec) +
         "." + std::to_string(st.st_mtim.tv_nsec);
}

TEST_F(ProgramTest, StartedLockedARefusedLockEndsWithCodeOneAndItsReasonOnStderr) {
  prepare();
  const std::string ini = nkvl_test::TestWindowsDir() + "/win.ini";
  const std::string errors = nkvl_test::TestWorkDir() + "/stderr.txt";
  env_["LC_ALL"] = env_["LC_MESSAGES"] = "";
  for (const RefusalCase& c : RefusalCases(nkvl_test::ReadFile(ini))) {
   for (const bool japanese : {true, false}) {
    SCOPED_TRACE(std::string(c.name) + (japanese ? ", Japanese terminal" : ", English terminal"));
    env_["LANG"] = japanese ? "ja_JP.UTF-8" : "C";
    std::filesystem::remove_all(ini);
    c.make(ini);
    const std::string before = Stamp(ini);
    start({"-o"}, false, {}, "exec \"$0\" \"$@\" 2>" + errors);
    EXPECT_EQ(app_->waitForExit(20s), 1);
    EXPECT_NE(nkvl_test::ReadFile(errors).find(japanese ? c.reason : c.english), std::string::npos)
        << nkvl_test::ReadFile(errors);
    EXPECT_FALSE(windows_.lockWindow());
    EXPECT_TRUE(screenFree());
    EXPECT_EQ(Stamp(ini), before) << "the profile was changed";
   }
  }
}

// Looks at the screen from a connection of its own, again and again until
// stopped: whether a window ever covered all of it, or a box of the program's
// ever showed.
class ScreenWatch {
 public:
  ScreenWatch()
      : thread_([this] {
          e2e::XClient x;
          e2e::ProgramWindows lock(x, "Windows K.V.L"), boxes(x, "Windows Korvel");
          while (!stop_) {
            bool whole = lock.lockWindow().has_value();
            for (const e2e::WindowInfo& w : x.viewableOverrideRedirectWindows())
              whole |= w.x == 0 && w.y == 0 && w.width == x.screenWidth() && w.height == x.screenHeight();
            covered_ += whole;
            boxes_ += boxes.box().has_value();
            ++samples_;
          }
        }) {}
  ~ScreenWatch() { stop(); }
  ScreenWatch(const ScreenWatch&) = delete;
  ScreenWatch& operator=(const ScreenWatch&) = delete;
  void stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  int samples() const { return samples_; }
  int covered() const { return covered_; }
  int boxes() const { return boxes_; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<int> samples_{0}, covered_{0}, boxes_{0};
  std::thread thread_;
};

// An auto-lock's first start (-o, no pattern file yet) that cannot lock ends at
// once: exit code 1 and the reason, the sleep lock given back, and before it
// nothing covered, no first-start box, no frames computed.
TEST_F(ProgramTest, StartedLockedAStartThatCannotLockIsRefusedBeforeAnythingShows) {
  const std::string ini = nkvl_test::TestWindowsDir() + "/win.ini";
  const std::string errors = nkvl_test::TestWorkDir() + "/stderr.txt";
  env_["LANG"] = "C";
  env_["LC_ALL"] = env_["LC_MESSAGES"] = "";
  const auto holding = [&](std::string text) { return [&ini, text] { nkvl_test::WriteFile(ini, text); }; };
  struct Row {
    const char* name;
    std::function<void()> setUp;
    std::map<std::string, std::string> env;
    std::vector<std::string> args;
    const char* reason;
    enum { kNothing, kKeyboard, kPointer } held = kNothing;  // by another client
  };
  std::vector<Row> rows = {
      {"a Wayland session", [] {}, {{"WAYLAND_DISPLAY", "wayland-0"}}, {}, "only an X11 session can be locked"},
      {"the keyboard held by another client", [] {}, {}, {}, "another program is using the keyboard", Row::kKeyboard},
      {"the pointer held by another client", [] {}, {}, {}, "another program is using the mouse", Row::kPointer},
      {"a hiragana password", holding("[Windows-Korvel]\nDefaultPassword=\x82\xA0\x82\xA2\n"), {}, {},
       "holds a character no key types"},
      {"win.ini is a directory", [&ini] { mkdir(ini.c_str(), 0700); }, {}, {}, "(not a regular file)"},
      {"win.ini saved as UTF-16", holding(std::string("\xFF\xFE[\0W\0]\0\n\0", 10)), {}, {}, "(saved as UTF-16)"},
      {"DefaultPassword twice", holding("[Windows-Korvel]\nDefaultPassword=a\nDefaultPassword=b\n"), {}, {},
       "(a key given more than once)"},
      // Read after the password, where the first start looks for its pattern file.
      {"FieldPatternFile twice", holding("[Windows-Korvel]\nFieldPatternFile=a.dat\nFieldPatternFile=b.dat\n"), {}, {},
       "(a key given more than once)"},
      {"--login-password without its helper", [] {}, {{"NKVL_LOGIN_CHECK", "/nonexistent/nkvl-login-check"}},
       {"--login-password"}, "/nonexistent/nkvl-login-check is missing"},
  };
  // The owner of every file reads it all the same when that is root.
  if (geteuid() != 0) {
    rows.push_back({"win.ini that cannot be read (mode 000)",
                    [&ini] {
                      nkvl_test::WriteFile(ini, "[Windows-Korvel]\nDefaultPassword=a\n");
                      chmod(ini.c_str(), 0);
                    },
                    {}, {}, "(no permission to read it)"});
  }
  const auto base = env_;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove_all(nkvl_test::TestWindowsDir());
    std::filesystem::create_directory(nkvl_test::TestWindowsDir());
    row.setUp();
    env_ = base;
    env_.insert(row.env.begin(), row.env.end());
    // An auto-lock tool's sleep lock: the program gets the writing end.
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    const int given = fcntl(fds[1], F_DUPFD, 10);
    close(fds[1]);
    env_["XSS_SLEEP_LOCK_FD"] = std::to_string(given);
    if (row.held != Row::kNothing) {
      ASSERT_EQ(row.held == Row::kKeyboard ? x_.grabKeyboard() : x_.grabPointer(), kGrabSuccess);
    }
    auto watch = std::make_unique<ScreenWatch>();
    std::vector<std::string> args = {"-o"};
    args.insert(args.end(), row.args.begin(), row.args.end());
    start(args, false, {"", errors});
    close(given);
    EXPECT_EQ(app_->waitForExit(10s), 1);
    watch->stop();
    if (row.held == Row::kKeyboard) x_.ungrabKeyboard();
    if (row.held == Row::kPointer) x_.ungrabPointer();
    EXPECT_NE(nkvl_test::ReadFile(errors).find(row.reason), std::string::npos) << nkvl_test::ReadFile(errors);
    pollfd p{fds[0], POLLIN, 0};
    EXPECT_TRUE(poll(&p, 1, 0) == 1 && (p.revents & POLLHUP)) << "the sleep lock is still held";
    close(fds[0]);
    EXPECT_GT(watch->samples(), 0);
    EXPECT_EQ(watch->covered(), 0) << "of " << watch->samples() << " looks";
    EXPECT_EQ(watch->boxes(), 0) << "of " << watch->samples() << " looks";
    EXPECT_FALSE(std::filesystem::exists(nkvl_test::TestWindowsDir() + "/nkvlbmp.dat")) << "frames were computed";
  }
  chmod(ini.c_str(), 0600);
}

// Where the keeper cannot tell at once that the lock will hold (a section with
// more than it ever looks through), the program takes the lock once it has read
// its settings: a first start still asks over the lock.
TEST_F(ProgramTest, StartedLockedSettingsTheKeeperDoesNotLookThroughStillLock) {
  std::string keys = "[Windows-Korvel]\n";
  for (int i = 0; i < 100; ++i) keys += "Note" + std::to_string(i) + "=x\n";
  nkvl_test::WriteFile(nkvl_test::TestWindowsDir() + "/win.ini", keys);
  start({"-o"});
  ASSERT_TRUE(Eventually([&] { return boxes_.box() && x_.focusWindow() == boxes_.box()->id; }, 15s))
      << "no pattern message with the keyboard focus";
  EXPECT_TRUE(windows_.lockWindow()) << "the message came before the lock";
  EXPECT_FALSE(screenFree());
  x_.key(XK_Return);
  ASSERT_TRUE(Eventually([&] { return !boxes_.box(); }));
  unlockWith(U"");
  EXPECT_TRUE(Eventually([&] { return windows_.icon() && !windows_.lockWindow() && screenFree(); }, 10s));
}

// Whoever set up a start locked (an auto-lock) learns from stderr that the lock
// has no password, in the terminal's language; the lock itself opens at Return.
TEST_F(ProgramTest, StartedLockedWithoutAPasswordItSaysOnStderrThatReturnUnlocks) {
  prepare();
  const std::string errors = nkvl_test::TestWorkDir() + "/stderr.txt";
  const std::string english = "No password is set, so Return alone unlocks the screen.";
  const std::string japanese = "パスワードが設定されていないため、Return キーだけでロックが解除されます。";
  env_["LC_ALL"] = env_["LC_MESSAGES"] = "";
  const struct {
    const char* lang;
    const char* password;
    std::string said;  // the start of the one line said, or nothing
  } cases[] = {
      {"C", "", english},
      {"ja_JP.UTF-8", "", japanese},
      {"C", "kvl", ""},
      {"ja_JP.UTF-8", "kvl", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "LANG=" << c.lang << ", password '" << c.password << "'");
    env_["LANG"] = c.lang;
    WriteProfileString(kSection, "DefaultPassword", c.password);
    start({"-o"}, false, {"", errors});
    ASSERT_TRUE(Eventually([&] { return windows_.lockWindow().has_value(); }, 15s)) << "not locked";
    // Past the program's own lock: a press is handled after it.
    ASSERT_TRUE(lockHandledInput());
    const std::string said = nkvl_test::ReadFile(errors);
    if (c.said.empty()) {
      EXPECT_EQ(said, "");
    } else {
      EXPECT_EQ(said.rfind(c.said, 0), 0u) << said;
      EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
      EXPECT_NE(said.find("DefaultPassword"), std::string::npos) << "not how to set one: " << said;
    }
    unlockWith(U"kvl");  // the password, or text before a Return that opens a lock without one
    EXPECT_TRUE(Eventually([&] { return windows_.icon().has_value(); })) << "not unlocked";
    closeFromIconMenu();
    ASSERT_EQ(app_->waitForExit(5s), 0);
  }
}

TEST_F(ProgramTest, ARefusedLockSaysWhyAndTheIconStays) {
  prepare();
  const std::string ini = nkvl_test::TestWindowsDir() + "/win.ini";
  for (const RefusalCase& c : RefusalCases(nkvl_test::ReadFile(ini))) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(ini);
    c.make(ini);
    const std::string before = Stamp(ini);
    start();
    ASSERT_TRUE(Eventually([&] { return windows_.icon().has_value(); }, 20s)) << "no icon";
    const auto i = windows_.icon();
    x_.doubleClick(i->x + i->width / 2, i->y + i->height / 2);
    ASSERT_TRUE(Eventually([&] { return boxes_.box() && x_.focusWindow() == boxes_.box()->id; }))
        << "no message with the keyboard focus";
    EXPECT_FALSE(windows_.lockWindow());
    x_.key(XK_Return);
    ASSERT_TRUE(Eventually([&] { return !boxes_.box(); })) << "the message stays";
    x_.key(XK_Return);
    // Handled after that Return: the icon's double click refuses again.
    x_.doubleClick(i->x + i->width / 2, i->y + i->height / 2);
    ASSERT_TRUE(Eventually([&] { return boxes_.box() && x_.focusWindow() == boxes_.box()->id; }))
        << "no second message with the keyboard focus";
    x_.key(XK_Return);
    ASSERT_TRUE(Eventually([&] { return !boxes_.box(); })) << "the second message stays";
    EXPECT_FALSE(windows_.lockWindow());
    EXPECT_TRUE(windows_.icon());
    EXPECT_TRUE(screenFree());
    EXPECT_EQ(Stamp(ini), before) << "the profile was changed";
    closeFromIconMenu();
    EXPECT_EQ(app_->waitForExit(5s), 0);
  }
}

TEST_F(ProgramTest, AFifoWhereThePatternFileShouldBeNeverHoldsTheStart) {
  // From the root directory, whatever it holds: the new file goes next to win.ini.
  const std::string fifo = nkvl_test::TestWindowsDir() + "/nkvlbmp.dat";
  const std::string named = nkvl_test::TestWorkDir() + "/named.dat";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(named.c_str(), 0600), 0);
  WriteProfileString(kSection, "FieldPatternFile", named.c_str());
  WriteProfileString(kSection, "DefaultPassword", "kvl");
  const bool rootHadOne = std::filesystem::exists("/nkvlbmp.dat");
  start({}, true, {}, "cd / && exec \"$0\" \"$@\"");
  lock();
  x_.type(U"kvl");
  x_.key(XK_Return);
  EXPECT_TRUE(Eventually([&] { return windows_.icon() && !windows_.lockWindow(); })) << "the password did not unlock";
  EXPECT_TRUE(Eventually([&] { return nkvl_test::ReadFile(nkvl_test::TestWindowsDir() + "/nkvlbmp-1.dat").size() == 109237u; }));
  EXPECT_EQ(std::filesystem::status(fifo).type(), std::filesystem::file_type::fifo);
  EXPECT_EQ(std::filesystem::status(named).type(), std::filesystem::file_type::fifo);
  if (!rootHadOne) {
    EXPECT_FALSE(std::filesystem::exists("/nkvlbmp.dat"));
  }
}

TEST_F(ProgramTest, PressesQueuedBehindAWaveNeverDelayTheUnlockByMoreThanAboutASecond) {
  prepare();
  WriteProfileString(kSection, "DefaultPassword", "kvl");
  start();
  lock();
  for (int i = 0; i < 2000; ++i) x_.click(200 + i % 800, 200 + i % 600, 1 + i % 3);
  x_.type(U"kvl");
  x_.key(XK_Return);
  // Two presses wait at most, behind the wave in progress: about 1.1 s (1.4 s seen
  // on Xvfb). The limit leaves room for a slow machine; without the backlog it is
  // 2000 waves, 13 minutes.
  EXPECT_TRUE(Eventually([&] { return windows_.icon() && !windows_.lockWindow(); }, 10s))
      << "the password did not act";
}

}  // namespace

// The password dialog and the About box as a person uses them.
TEST_F(DialogsTest, ThePasswordDialogSetsSavesOrChangesNothing) {
  prepare();
  WriteProfileString(kSection, "DefaultPassword", "kvl");
  start();

  // It opens with the current password: a save without typing keeps it.
  screenshot(open(kPasswordItem, password_), "password");
  x_.key(XK_Tab);  // 設定
  x_.key(XK_Tab);  // 保存
  x_.key(XK_space);
  ASSERT_TRUE(closes(password_));
  EXPECT_EQ(profilePassword(), "kvl");

  // Set: kana and ASCII typed over the selected text; the profile stays.
  open(kPasswordItem, password_);
  x_.key(XK_kana_A);
  x_.type(U"カz1");
  x_.key(XK_Return);  // no push button has the focus: IDOK, set
  ASSERT_TRUE(closes(password_));
  EXPECT_EQ(profilePassword(), "kvl") << "a set wrote the profile";
  lock();
  x_.type(U"kvl");
  x_.key(XK_Return);
  EXPECT_TRUE(lockHandledInput()) << "the old password still unlocks";
  EXPECT_TRUE(windows_.lockWindow()) << "the old password still unlocks";
  x_.key(XK_kana_A);
  x_.type(U"カz1");
  x_.key(XK_Return);
  ASSERT_TRUE(Eventually([&] { return windows_.icon() && !windows_.lockWindow(); })) << "the new password did not unlock";

  // Escape after editing changes nothing.
  open(kPasswordItem, password_);
  x_.type(U"other");
  x_.key(XK_Escape);
  ASSERT_TRUE(closes(password_));
  EXPECT_EQ(profilePassword(), "kvl");

  // Save writes the profile at once.
  savePassword(U"saved");
  ASSERT_TRUE(closes(password_));
  EXPECT_TRUE(Eventually([&] { return profilePassword() == "saved"; }));
  closeFromIconMenu();
  EXPECT_EQ(app_->waitForExit(5s), 0);
}

TEST_F(DialogsTest, TheAboutBoxClosesWithOkOrReturnAndTheIconIsInertMeanwhile) {
  prepare();
  start();
  const e2e::WindowInfo box = open(kAboutItem, about_);
  screenshot(box, "about");

  // While it is open the icon does nothing: no menu opens, its double click does
  // not lock. Escape and the frame's close give IDCANCEL, which the About box does
  // not take. The program handles its input in order: the Return that closes the
  // box comes after all of them, and the lock from the icon after that shows that
  // none of them waits to act.
  const auto icon = windows_.icon();
  ASSERT_TRUE(icon);
  x_.click(icon->x + icon->width / 2, icon->y + icon->height / 2);
  EXPECT_FALSE(Eventually([&] { return !x_.viewableOverrideRedirectWindows().empty(); }, 1s))
      << "the icon's menu opened under the About box";
  x_.doubleClick(icon->x + icon->width / 2, icon->y + icon->height / 2);
  // The icon takes the focus at its click: once it has handled the clicks, back
  // to the box.
  ASSERT_TRUE(x_.ping(icon->id)) << "the icon does not answer a ping";
  x_.click(box.x + 4, box.y + box.height - 4);
  ASSERT_TRUE(Eventually([&] { return x_.focusWindow() == box.id; })) << "the About box did not take the focus back";
  x_.key(XK_Escape);
  x_.requestClose(box.id);
  x_.key(XK_Return);
  ASSERT_TRUE(closes(about_)) << "Escape or the close ended the About box, or Return did not close it";
  EXPECT_FALSE(password_.box()) << "the icon's menu opened a second dialog";
  EXPECT_FALSE(windows_.lockWindow()) << "the icon locked under an open dialog";
  lock();
  EXPECT_FALSE(password_.box()) << "a command given under the About box waited to act";
  x_.key(XK_Return);
  ASSERT_TRUE(Eventually([&] { return windows_.icon() && !windows_.lockWindow(); })) << "Return did not unlock";

  // Both dialogs are their templates' sizes in one set of dialog units: 129 x 84
  // for the About box, 159 x 36 for the password dialog.
  const e2e::WindowInfo pw = open(kPasswordItem, password_);
  EXPECT_NEAR(box.width * 159.0 / 129.0, pw.width, 3.0);
  EXPECT_NEAR(box.height * 36.0 / 84.0, pw.height, 3.0);
  x_.key(XK_Escape);
  ASSERT_TRUE(closes(password_));

  const e2e::WindowInfo again = open(kAboutItem, about_);
  // OK: 42, 64, 50 x 14 dialog units of the 129 x 84 box.
  const e2e::DialogPlace about{again, 129, 84};
  x_.click(about.x(67), about.y(71));
  ASSERT_TRUE(closes(about_)) << "OK did not close the About box";
  lock();  // the icon works again
  x_.key(XK_Return);
  EXPECT_TRUE(Eventually([&] { return windows_.icon() && !windows_.lockWindow(); }));
}

// The whole program as a person uses it, from the icon's menu: a new password saved,
// the lock with its reminder and deploy sound, a wave, the unlock; the settings
// dialogs opened and cancelled; About; and the close.
TEST_F(DialogsTest, EveryCommandOfTheIconsMenuWorks) {
  prepare();
  const std::string deploy = nkvl_test::TestWorkDir() + "/deploy.wav";
  nkvl_test::WriteSquareWave(deploy, 300, 20000);
  setSound(3, "1" + deploy);
  start();

  // The menu as it shows: Japanese, in order (NKVL_E2E_SHOTS keeps the picture).
  ASSERT_TRUE(Eventually([&] { return windows_.icon().has_value(); }, 15s)) << "no icon";
  const auto icon = windows_.icon();
  x_.click(icon->x + icon->width / 2, icon->y + icon->height / 2);
  // Mapped first, its items drawn a moment later.
  const auto menuDrawn = [&] {
    const auto menus = x_.viewableOverrideRedirectWindows();
    if (menus.empty()) return false;
    const auto px = x_.image(menus.front().x, menus.front().y, menus.front().width, menus.front().height);
    return std::count_if(px.begin(), px.end(), [](std::uint32_t p) { return (p & 0xFFFFFF) < 0x404040; }) > 100;
  };
  ASSERT_TRUE(Eventually(menuDrawn)) << "no menu drawn";
  screenshot(x_.viewableOverrideRedirectWindows().front(), "icon-menu");
  x_.key(XK_Escape);
  ASSERT_TRUE(Eventually([&] { return x_.viewableOverrideRedirectWindows().empty(); }));

  // パスワードの変更 → a new password → 保存.
  savePassword(U"zq7");
  ASSERT_TRUE(closes(password_));
  EXPECT_TRUE(Eventually([&] { return profilePassword() == "zq7"; }));

  // 画面のロック: the reminder first, over the icon; OK; then the lock and its sound.
  e2e::ProgramWindows reminder{x_, "Confirm Password"};
  const std::size_t before = nkvl_test::ReadCapture(capture_).frames();
  pickFromIconMenu(kLockItem);
  ASSERT_TRUE(Eventually([&] { return reminder.box() && x_.focusWindow() == reminder.box()->id; }))
      << "no reminder with the keyboard focus";
  screenshot(*reminder.box(), "lock-reminder");
  EXPECT_FALSE(windows_.lockWindow()) << "locked before the reminder was answered";
  x_.key(XK_Return);
  ASSERT_TRUE(Eventually([&] { return windows_.lockWindow().has_value(); })) << "OK did not lock";
  EXPECT_FALSE(screenFree());
  EXPECT_TRUE(Eventually([&] {
    const nkvl_test::Capture c = nkvl_test::ReadCapture(capture_);
    return c.loudest(before) > 10000;
  }, 5s)) << "no deploy sound";
  EXPECT_GT(pressAndWatch(640, 512, 1).pictures, 0) << "a press drew no wave";
  x_.type(U"zq7");
  x_.key(XK_Return);
  ASSERT_TRUE(Eventually([&] { return windows_.icon() && !windows_.lockWindow(); })) << "the new password did not unlock";

  // 色の設定 and 効果音の設定: Cancel (Escape) changes nothing.
  const std::string ini = nkvl_test::ReadFile(nkvl_test::TestWindowsDir() + "/win.ini");
  e2e::ProgramWindows colour{x_, "色調整"}, sound{x_, "効果音・ＢＧＭ"};
  open(kColourItem, colour);
  x_.key(XK_Escape);
  ASSERT_TRUE(closes(colour));
  open(kSoundItem, sound);
  x_.key(XK_Escape);
  ASSERT_TRUE(closes(sound));
  EXPECT_EQ(nkvl_test::ReadFile(nkvl_test::TestWindowsDir() + "/win.ini"), ini);

  // Windows K.V.L. について, closed with OK (Return).
  open(kAboutItem, about_);
  x_.key(XK_Return);
  ASSERT_TRUE(closes(about_));

  // 閉じる ends the program with 0.
  closeFromIconMenu();
  EXPECT_EQ(app_->waitForExit(5s), 0);
}
