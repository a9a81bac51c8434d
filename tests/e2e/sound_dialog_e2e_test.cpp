// The sound settings dialog of the whole program on a real X server, used as a
// person would: a WAVE file chosen in the file-open dialog and typed into the
// field, the slots marked for use and set; the lock then plays it. The dialog opens
// from the icon's menu, "効果音の設定".
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "child_process.h"
#include "desktop.h"
#include "platform/kernel.h"
#include "shell/profile_keys.h"
#include "support/audio_capture.h"
#include "support/profile.h"
#include "support/temp_dir.h"
#include "x_client.h"

namespace {

using namespace std::chrono_literals;
using e2e::Eventually;

constexpr std::uint32_t kDesktop = 0x203040;

// A point of the dialog given in its template's dialog units (196 x 119).
struct Units {
  int x, y;
};
constexpr Units kList{98, 26}, kBrowse{166, 55}, kField{84, 55}, kUse{22, 69}, kSet{55, 105};

class SoundDialogE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display in $DISPLAY";
    ASSERT_TRUE(x_.connected());
    x_.mapWindow(0, 0, x_.screenWidth(), x_.screenHeight(), kDesktop, false);
    capture_ = nkvl_test::TestWorkDir() + "/capture.raw";
  }

  void click(const e2e::WindowInfo& dialog, Units at) {
    x_.click(dialog.x + at.x * dialog.width / 196, dialog.y + at.y * dialog.height / 119);
  }
  // The dialog is drawn enabled (its first label in black, not grey): nothing modal
  // runs over it, and it takes input.
  bool takesInput(const e2e::WindowInfo& dialog) {
    const auto scaled = [&](int v, int units, int pixels) { return v * pixels / units; };
    for (std::uint32_t p : x_.image(dialog.x + scaled(8, 196, dialog.width), dialog.y + scaled(7, 119, dialog.height),
                                    scaled(66, 196, dialog.width), scaled(8, 119, dialog.height)))
      if ((p >> 16 & 0xFF) < 0x40 && (p >> 8 & 0xFF) < 0x40 && (p & 0xFF) < 0x40) return true;
    return false;
  }
  bool focused(e2e::ProgramWindows& windows) { return windows.box() && x_.focusWindow() == windows.box()->id; }
  // Opens the slot list and picks the entry below the one shown.
  void pickNext(const e2e::WindowInfo& dialog) {
    // The list's popup is as wide as the list, from its left edge (17 dialog units).
    const auto popup = [&] {
      for (const e2e::WindowInfo& w : x_.viewableOverrideRedirectWindows())
        if (std::abs(w.x - (dialog.x + 17 * dialog.width / 196)) <= 2) return true;
      return false;
    };
    // A click that lands while the dialog is still busy with the last one is
    // dropped, as for a person, who would click again.
    bool opened = false;
    for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
      click(dialog, kList);
      opened = Eventually(popup, 5s);
    }
    ASSERT_TRUE(opened) << "the list did not open";
    x_.key(XK_Down);
    x_.key(XK_Return);
    ASSERT_TRUE(Eventually([&] { return !popup(); })) << "the list stays open";
  }
  // Where a person looking at the screen finds it ($NKVL_E2E_SHOTS).
  void screenshot(const e2e::WindowInfo& w, const std::string& name) {
    const char* dir = std::getenv("NKVL_E2E_SHOTS");
    if (!dir) return;
    std::string bytes;
    for (std::uint32_t p : x_.image(w.x, w.y, w.width, w.height))
      bytes += {static_cast<char>(p >> 16), static_cast<char>(p >> 8), static_cast<char>(p)};
    const std::string raw = std::string(dir) + "/" + name + ".rgb";
    nkvl_test::WriteFile(raw, bytes);
    const std::string convert = "convert -size " + std::to_string(w.width) + "x" + std::to_string(w.height) +
                                " -depth 8 rgb:" + raw + " " + dir + "/" + name + ".png";
    EXPECT_EQ(std::system(convert.c_str()), 0);
  }

  e2e::XClient x_;
  e2e::ProgramWindows lock_{x_, "Windows K.V.L"};
  e2e::ProgramWindows boxes_{x_, "Windows Korvel"};
  e2e::ProgramWindows sound_{x_, "効果音・ＢＧＭ"};
  e2e::ProgramWindows fileDialog_{x_, "Open"};  // the platform's own title
  std::string capture_;
};

TEST_F(SoundDialogE2eTest, AFileChosenAndSetPlaysAtTheNextPress) {
#if defined(__SANITIZE_ADDRESS__)
  // Qt's list popup and file dialog, several times slower under the sanitizers, take
  // XTEST's keys before they are ready; the plain build runs this, and the dialog's
  // procedure runs under the sanitizers headless (tests/sound/sound_dialog_test.cpp).
  GTEST_SKIP() << "driven at XTEST speed through Qt's popups: plain build only";
#endif
  const std::string wave = nkvl_test::TestWorkDir() + "/impact.wav";
  nkvl_test::WriteSquareWave(wave, 400, 20000);
  e2e::ChildProcess app(NKVL_PROGRAM, {{"QT_QPA_PLATFORM", "xcb"},
                                       {"SDL_AUDIODRIVER", "disk"},
                                       {"SDL_DISKAUDIOFILE", capture_}});
  ASSERT_TRUE(Eventually([&] { return focused(boxes_); }, 15s)) << "no pattern message";
  x_.key(XK_Return);
  ASSERT_TRUE(Eventually([&] { return lock_.icon().has_value(); }, 20s)) << "no icon";

  const auto icon = lock_.icon();
  x_.click(icon->x + icon->width / 2, icon->y + icon->height / 2);
  ASSERT_TRUE(Eventually([&] { return !x_.viewableOverrideRedirectWindows().empty(); })) << "no menu opened";
  for (int n = 0; n < 4; ++n) x_.key(XK_Down);  // lock, password, colours, sounds
  x_.key(XK_Return);
  ASSERT_TRUE(Eventually([&] { return focused(sound_); })) << "the sound dialog did not open with the focus";
  std::this_thread::sleep_for(200ms);  // the menu's end hands the focus back once more
  const e2e::WindowInfo dialog = *sound_.box();
  ASSERT_TRUE(Eventually([&] { return takesInput(dialog); })) << "the dialog is not drawn enabled";
  screenshot(dialog, "sound-dialog");

  // Slot 0: the file chosen in the file-open dialog, its path typed and Return.
  click(dialog, kBrowse);
  ASSERT_TRUE(Eventually([&] { return focused(fileDialog_); })) << "no file-open dialog with the focus";
  screenshot(*fileDialog_.box(), "sound-file-dialog");
  x_.type(std::u32string(wave.begin(), wave.end()));
  x_.key(XK_Return);
  ASSERT_TRUE(Eventually([&] { return !fileDialog_.box(); })) << "the file-open dialog stays";
  ASSERT_TRUE(Eventually([&] { return takesInput(dialog); })) << "the dialog stays disabled";
  // Drawn enabled a moment before the core takes its input again (a slow build).
  std::this_thread::sleep_for(500ms);
  click(dialog, kUse);
  // Slots 1 and 2, the other impact sounds: the path typed into the field.
  for (int slot = 1; slot <= 2; ++slot) {
    pickNext(dialog);
    if (HasFatalFailure()) return;
    click(dialog, kField);
    // The list's focus loss refills the field; a person's first key comes later.
    std::this_thread::sleep_for(200ms);
    x_.type(std::u32string(wave.begin(), wave.end()));
    click(dialog, kUse);
  }
  click(dialog, kSet);
  ASSERT_TRUE(Eventually([&] { return !sound_.box(); })) << "設定 did not close the dialog";

  for (int slot = 0; slot < 5; ++slot)
    EXPECT_EQ(nkvl_test::ProfileValue(nkvl_test::SlotKey(profile::kSoundKeyFormat, slot)), slot < 3 ? "1" + wave : "0")
        << "slot " << slot;
  EXPECT_EQ(nkvl_test::ProfileValue(profile::kAllSoundDisableKey), "Off");

  // The lock plays it with the wave of a press: whichever of the three it is.
  x_.doubleClick(icon->x + icon->width / 2, icon->y + icon->height / 2);
  ASSERT_TRUE(Eventually([&] { return lock_.lockWindow().has_value(); })) << "the double click did not lock";
  const std::size_t before = nkvl_test::ReadCapture(capture_).frames();
  x_.click(640, 512);
  EXPECT_TRUE(Eventually([&] {
    const nkvl_test::Capture c = nkvl_test::ReadCapture(capture_);
    const std::size_t end = c.endOfSound(before, 15000);
    return end > before && c.frames() > end + nkvl_test::Frames(100) &&
           end - c.startOfSound(before, 15000) > nkvl_test::Frames(350);
  })) << "the press did not play the file";

  x_.key(XK_Return);  // the empty password
  ASSERT_TRUE(Eventually([&] { return lock_.icon() && !lock_.lockWindow(); }));
  x_.click(icon->x + icon->width / 2, icon->y + icon->height / 2);
  ASSERT_TRUE(Eventually([&] { return !x_.viewableOverrideRedirectWindows().empty(); })) << "no menu opened";
  x_.key(XK_Up);  // the last item: close
  x_.key(XK_Return);
  EXPECT_EQ(app.waitForExit(5s), 0);
}

}  // namespace
