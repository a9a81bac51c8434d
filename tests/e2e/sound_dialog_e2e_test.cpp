// The sound settings dialog of the whole program on a real X server, used as a
// person would: a WAVE file chosen in the file-open dialog and typed into the
// field, the slots marked for use and set; the lock then plays it. The dialog opens
// from the icon's menu, "効果音の設定".
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "program_fixture.h"
#include "common/profile_keys.h"
#include "support/audio_capture.h"
#include "support/profile.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using e2e::Eventually;

// Points of the dialog in its template's dialog units (196 x 119).
struct Units {
  int x, y;
};
constexpr Units kList{98, 26}, kBrowse{166, 55}, kField{84, 55}, kUse{22, 69}, kSet{55, 105};

class SoundDialogE2eTest : public e2e::DialogsTest {
 protected:
  void click(Units at) { x_.click(dialog_.x(at.x), dialog_.y(at.y)); }
  // The pixels of a box given in dialog units, inset by a few pixels (a frame's own).
  std::vector<std::uint32_t> area(int x, int y, int w, int h, int inset = 0) {
    return x_.image(dialog_.x(x) + inset, dialog_.y(y) + inset, dialog_.x(x + w) - dialog_.x(x) - 2 * inset,
                    dialog_.y(y + h) - dialog_.y(y) - 2 * inset);
  }
  static bool Dark(std::uint32_t p) { return (p >> 16 & 0xFF) < 0x40 && (p >> 8 & 0xFF) < 0x40 && (p & 0xFF) < 0x40; }
  // The dialog is drawn enabled (its first label in black, not grey): nothing modal
  // runs over it, and it takes input.
  bool takesInput() {
    const auto px = area(8, 7, 66, 8);
    return std::any_of(px.begin(), px.end(), Dark);
  }
  // How many pixel columns of the file field (17, 49, 134 x 12) show text; a caret
  // is one.
  int fieldTextColumns() {
    const int w = dialog_.x(17 + 134) - dialog_.x(17) - 6;
    const auto px = area(17, 49, 134, 12, 3);
    int columns = 0;
    for (int x = 0; x < w; ++x)
      for (std::size_t at = static_cast<std::size_t>(x); at < px.size(); at += static_cast<std::size_t>(w))
        if (Dark(px[at])) {
          ++columns;
          break;
        }
    return columns;
  }
  bool fieldShowsText() { return fieldTextColumns() > 10; }
  // The mark of "use this sound" (17, 62, 81 x 14): its box is the control's first
  // few pixels.
  bool useChecked() {
    const auto px = x_.image(dialog_.x(17) + 2, dialog_.y(62) + 2, 10, dialog_.y(76) - dialog_.y(62) - 4);
    return std::count_if(px.begin(), px.end(), Dark) > 4;
  }
  // Opens the slot list and picks the entry below the one shown.
  void pickNext() {
    // The list's popup is as wide as the list, from its left edge (17 dialog units).
    unsigned long shown = 0;
    const auto popup = [&] {
      for (const e2e::WindowInfo& w : x_.viewableOverrideRedirectWindows())
        if (std::abs(w.x - dialog_.x(17)) <= 2) {
          shown = w.id;
          return true;
        }
      return false;
    };
    // A click that lands while the dialog is still busy with the last one is
    // dropped, as for a person, who would click again.
    bool opened = false;
    for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
      click(kList);
      opened = Eventually(popup, 5s);
    }
    ASSERT_TRUE(opened) << "the list did not open";
    // Its grab, asked for with the map, is in place once the program answers.
    ASSERT_TRUE(x_.ping(shown)) << "the list does not answer";
    x_.key(XK_Down);
    x_.key(XK_Return);
    ASSERT_TRUE(Eventually([&] { return !popup(); })) << "the list stays open";
  }

  e2e::ProgramWindows sound_{x_, "効果音・ＢＧＭ"};
  e2e::ProgramWindows fileDialog_{x_, "開く"};  // the toolkit's own title, in Japanese
  e2e::DialogPlace dialog_;
};

TEST_F(SoundDialogE2eTest, AFileChosenAndSetPlaysAtTheNextPress) {
  const std::string wave = nkvl_test::TestWorkDir() + "/impact.wav";
  nkvl_test::WriteSquareWave(wave, 400, 20000);
  start({}, true);
  dialog_ = {open(kSoundItem, sound_), 196, 119};
  ASSERT_TRUE(Eventually([&] { return takesInput(); })) << "the dialog is not drawn enabled";
  screenshot(dialog_.box, "sound-dialog");

  // Slot 0: the file chosen in the file-open dialog, its path typed and Return.
  click(kBrowse);
  ASSERT_TRUE(Eventually([&] { return fileDialog_.box() && x_.focusWindow() == fileDialog_.box()->id; }))
      << "no file-open dialog with the focus";
  screenshot(*fileDialog_.box(), "sound-file-dialog");
  x_.type(std::u32string(wave.begin(), wave.end()));
  x_.key(XK_Return);
  ASSERT_TRUE(Eventually([&] { return !fileDialog_.box(); })) << "the file-open dialog stays";
  ASSERT_TRUE(Eventually([&] { return takesInput(); })) << "the dialog stays disabled";
  // The program puts the chosen path into the field once the file dialog has
  // answered: from then on it takes the dialog's input again.
  ASSERT_TRUE(Eventually([&] { return fieldShowsText(); })) << "the chosen path is not shown in the field";
  click(kUse);
  ASSERT_TRUE(Eventually([&] { return useChecked(); })) << "the click did not mark the slot for use";
  // Slots 1 and 2, the other impact sounds: the path typed into the field.
  for (int slot = 1; slot <= 2; ++slot) {
    pickNext();
    if (HasFatalFailure()) return;
    // The program shows the picked slot: its empty path and its mark unset. Keys
    // typed before it has would land in the field it then refills.
    ASSERT_TRUE(Eventually([&] { return !fieldShowsText() && !useChecked(); }))
        << "slot " << slot << " is not shown (the field keeps " << fieldTextColumns() << " columns of text)";
    click(kField);
    x_.type(std::u32string(wave.begin(), wave.end()));
    click(kUse);
    ASSERT_TRUE(Eventually([&] { return fieldShowsText() && useChecked(); }))
        << "slot " << slot << ": the typed path or the mark is not shown";
  }
  click(kSet);
  ASSERT_TRUE(closes(sound_)) << "設定 did not close the dialog";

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
  lock();
  const std::size_t before = nkvl_test::ReadCapture(capture_).frames();
  x_.click(640, 512);
  EXPECT_TRUE(Eventually([&] {
    const nkvl_test::Capture c = nkvl_test::ReadCapture(capture_);
    const std::size_t end = c.endOfSound(before, 15000);
    return end > before && c.frames() > end + nkvl_test::Frames(100) &&
           end - c.startOfSound(before, 15000) > nkvl_test::Frames(350);
  })) << "the press did not play the file";

  x_.key(XK_Return);  // the empty password
  ASSERT_TRUE(Eventually([&] { return windows_.icon() && !windows_.lockWindow(); })) << "Return did not unlock";
  closeFromIconMenu();
  EXPECT_EQ(app_->waitForExit(5s), 0);
}

}  // namespace
