// The sound settings dialog of the whole program on a real X server, used as a
// person would: a WAVE file chosen in the file-open dialog and typed into the
// field, the slots marked for use and set; the lock then plays it. The dialog opens
// from the icon's menu, "効果音の設定".
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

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
  // The pixels of a box given in dialog units, inset by a few pixels (a frame's own).
  std::vector<std::uint32_t> area(const e2e::WindowInfo& dialog, int x, int y, int w, int h, int inset = 0) {
    const auto px = [&](int v) { return v * dialog.width / 196; };
    const auto py = [&](int v) { return v * dialog.height / 119; };
    return x_.image(dialog.x + px(x) + inset, dialog.y + py(y) + inset, px(w) - 2 * inset, py(h) - 2 * inset);
  }
  static bool dark(std::uint32_t p) { return (p >> 16 & 0xFF) < 0x40 && (p >> 8 & 0xFF) < 0x40 && (p & 0xFF) < 0x40; }
  // The dialog is drawn enabled (its first label in black, not grey): nothing modal
  // runs over it, and it takes input.
  bool takesInput(const e2e::WindowInfo& dialog) {
    for (std::uint32_t p : area(dialog, 8, 7, 66, 8))
      if (dark(p)) return true;
    return false;
  }
  // How many pixel columns of the file field show text (a caret is one).
  int fieldTextColumns(const e2e::WindowInfo& dialog) {
    const auto px = area(dialog, 17, 49, 134, 12, 3);
    const int w = 134 * dialog.width / 196 - 6;
    int columns = 0;
    for (int x = 0; x < w; ++x)
      for (std::size_t at = static_cast<std::size_t>(x); at < px.size(); at += static_cast<std::size_t>(w))
        if (dark(px[at])) {
          ++columns;
          break;
        }
    return columns;
  }
  bool fieldShowsText(const e2e::WindowInfo& dialog) { return fieldTextColumns(dialog) > 10; }
  // The mark of "use this sound": its box is the first line-height square of the control.
  bool useChecked(const e2e::WindowInfo& dialog) {
    const auto px = x_.image(dialog.x + 17 * dialog.width / 196 + 2, dialog.y + 62 * dialog.height / 119 + 2,
                             10, 14 * dialog.height / 119 - 4);
    return std::count_if(px.begin(), px.end(), dark) > 4;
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
  // The program puts the chosen path into the field once the file dialog has
  // answered: from then on it takes the dialog's input again.
  ASSERT_TRUE(Eventually([&] { return fieldShowsText(dialog); })) << "the chosen path is not shown in the field";
  click(dialog, kUse);
  ASSERT_TRUE(Eventually([&] { return useChecked(dialog); })) << "the click did not mark the slot for use";
  // Slots 1 and 2, the other impact sounds: the path typed into the field.
  for (int slot = 1; slot <= 2; ++slot) {
    pickNext(dialog);
    if (HasFatalFailure()) return;
    // The program shows the picked slot: its empty path and its mark unset. Keys
    // typed before it has would land in the field it then refills.
    ASSERT_TRUE(Eventually([&] { return !fieldShowsText(dialog) && !useChecked(dialog); }))
        << "slot " << slot << " is not shown (the field keeps " << fieldTextColumns(dialog) << " columns of text)";
    click(dialog, kField);
    x_.type(std::u32string(wave.begin(), wave.end()));
    click(dialog, kUse);
    ASSERT_TRUE(Eventually([&] { return fieldShowsText(dialog) && useChecked(dialog); }))
        << "slot " << slot << ": the typed path or the mark is not shown";
  }
  click(dialog, kSet);
  ASSERT_TRUE(Eventually([&] { return !sound_.box(); })) << "設定 did not close the dialog";

  // The program writes the settings after its dialog has gone.
  const auto saved = [&] {
    std::string values;
    for (int slot = 0; slot < 5; ++slot)
      values += nkvl_test::ProfileValue(nkvl_test::SlotKey(profile::kSoundKeyFormat, slot)) + "|";
    return values + nkvl_test::ProfileValue(profile::kAllSoundDisableKey);
  };
  const std::string expected = "1" + wave + "|1" + wave + "|1" + wave + "|0|0|Off";
  EXPECT_TRUE(Eventually([&] { return saved() == expected; })) << "the profile holds " << saved() << "\nnot " << expected;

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
