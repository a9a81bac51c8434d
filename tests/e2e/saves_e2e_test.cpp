// The password and the settings as the user keeps them: the password never offered
// to other clients through a selection, win.ini owner-only, and a save that fails
// (a full or read-only Windows directory) said, with the file left whole.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "program_fixture.h"
#include "support/requires.h"
#include "support/small_disk.h"

namespace {

using namespace std::chrono_literals;
using e2e::Eventually;
using profile::kSection;

mode_t FileMode(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

class SavesTest : public e2e::DialogsTest {
 protected:
  // A point of the password dialog given in its template's dialog units (159 x 36).
  void clickPassword(const e2e::WindowInfo& dialog, int x, int y, bool twice = false) {
    const int px = dialog.x + x * dialog.width / 159, py = dialog.y + y * dialog.height / 36;
    twice ? x_.doubleClick(px, py) : x_.click(px, py);
  }
  // Whether either selection gives the text to whoever asks, once the program
  // answers. Its toolkit answers the ping as it reads it, but hands a key read
  // before it to the widget from a queue of its own, at times only after many
  // more pings: what a key sets off may come later still. A key's copy is caught
  // by the next look (a selection stays offered until it is taken back), and at
  // the latest once the dialog has gone, which the program does only after every
  // key before it.
  ::testing::AssertionResult offered(const std::string& secret, unsigned long window) {
    if (!x_.ping(window)) return ::testing::AssertionSuccess() << "the program does not answer";
    for (const char* name : {"PRIMARY", "CLIPBOARD"}) {
      const std::optional<std::string> text = x_.selectionText(name);
      if (text && text->find(secret) != std::string::npos)
        return ::testing::AssertionSuccess() << name << " gives \"" << *text << "\"";
    }
    return ::testing::AssertionFailure() << "neither PRIMARY nor CLIPBOARD gives it";
  }
};

// The password shows in the dialog and the lock's reminder in clear, to the person
// at the screen only: no key, click or drag there offers it through PRIMARY or
// CLIPBOARD, nor does the lock. The sound dialog's path field, which holds no secret, does offer its
// selection: what is asked for is there to be had. A hand-made 0644 win.ini is
// owner-only after a save.
TEST_F(SavesTest, ThePasswordIsNeverOfferedThroughASelectionAndIsStoredOwnerOnly) {
  prepare();
  WriteProfileString(kSection, "DefaultPassword", "kvl5secret");
  setSound(0, "1/tmp/probe-in-the-field.wav");
  const std::string ini = nkvl_test::TestWindowsDir() + "/win.ini";
  chmod(ini.c_str(), 0644);
  start();
  const e2e::WindowInfo dialog = open(kPasswordItem, password_);
  EXPECT_FALSE(offered("kvl5secret", dialog.id)) << "opened, the password selected";
  x_.key(XK_End, true);  // still selected
  EXPECT_FALSE(offered("kvl5secret", dialog.id)) << "after Shift+End";
  x_.key(XK_a, false, true);
  EXPECT_FALSE(offered("kvl5secret", dialog.id)) << "after Ctrl+A";
  x_.key(XK_c, false, true);
  EXPECT_FALSE(offered("kvl5secret", dialog.id)) << "after Ctrl+C";
  x_.key(XK_Insert, false, true);
  EXPECT_FALSE(offered("kvl5secret", dialog.id)) << "after Ctrl+Insert";
  clickPassword(dialog, 30, 23, true);
  EXPECT_FALSE(offered("kvl5secret", dialog.id)) << "after a double click";
  x_.drag(dialog.x + 10 * dialog.width / 159, dialog.y + 23 * dialog.height / 36,
          dialog.x + 85 * dialog.width / 159, dialog.y + 23 * dialog.height / 36);
  EXPECT_FALSE(offered("kvl5secret", dialog.id)) << "after a drag across it";
  x_.key(XK_x, false, true);
  EXPECT_FALSE(offered("kvl5secret", dialog.id)) << "after Ctrl+X";
  x_.key(XK_Escape);
  ASSERT_TRUE(closes(password_));
  EXPECT_FALSE(offered("kvl5secret", windows_.icon().value_or(e2e::WindowInfo{}).id)) << "once the dialog has gone";

  // The lock's reminder shows it too: a drag over its text and Ctrl+C copy nothing.
  e2e::ProgramWindows reminder{x_, "Confirm Password"};
  pickFromIconMenu(kLockItem);
  ASSERT_TRUE(Eventually([&] { return reminder.box() && x_.focusWindow() == reminder.box()->id; }));
  const e2e::WindowInfo box = *reminder.box();
  x_.key(XK_c, false, true);
  x_.drag(box.x + 2, box.y + 2, box.x + box.width - 2, box.y + box.height / 2);
  EXPECT_FALSE(offered("kvl5secret", box.id)) << "from the reminder";
  x_.click(box.x + 4, box.y + box.height - 4);  // the focus back on the box after the drag
  ASSERT_TRUE(Eventually([&] { return x_.focusWindow() == box.id; }));
  x_.key(XK_Return);
  ASSERT_TRUE(Eventually([&] { return windows_.lockWindow().has_value(); })) << "OK did not lock";
  EXPECT_FALSE(offered("kvl5secret", windows_.lockWindow()->id)) << "while locked";
  unlockWith(U"kvl5secret");
  ASSERT_TRUE(Eventually([&] { return windows_.icon() && !windows_.lockWindow(); }));

  e2e::ProgramWindows sound{x_, "効果音・ＢＧＭ"};
  const e2e::WindowInfo sd = open(kSoundItem, sound);
  x_.click(sd.x + 84 * sd.width / 196, sd.y + 55 * sd.height / 119);  // into the path field
  x_.key(XK_a, false, true);
  EXPECT_TRUE(Eventually([&] { return static_cast<bool>(offered("/tmp/probe-in-the-field.wav", sd.id)); }))
      << "the path field offers nothing either";
  x_.key(XK_Escape);
  ASSERT_TRUE(closes(sound));

  EXPECT_EQ(FileMode(ini), 0644u);
  savePassword(U"n3w");
  ASSERT_TRUE(closes(password_));
  ASSERT_TRUE(Eventually([&] { return profilePassword() == "n3w"; }));
  EXPECT_EQ(FileMode(ini), 0600u);
  closeFromIconMenu();
  EXPECT_EQ(app_->waitForExit(5s), 0);
}

// The Windows directory on a full disk, then read-only (a small tmpfs; needs the
// right to mount): 保存 and both 設定 say which file could not be written and why,
// and what holds for this run; win.ini stays as it was, and the new password
// unlocks until the program ends.
TEST_F(SavesTest, ASaveTheDiskRefusesIsSaidAndWinIniStaysWhole) {
  nkvl_test::SmallDisk disk(nkvl_test::TestWindowsDir(), 1 << 20);
  NKVL_REQUIRE_TMPFS(disk);
  prepare();
  WriteProfileString(kSection, "DefaultPassword", "kvl");
  start();
  ASSERT_TRUE(Eventually([&] { return windows_.icon().has_value(); }, 15s));
  ASSERT_TRUE(disk.fill());
  const std::string ini = nkvl_test::TestWindowsDir() + "/win.ini";
  const std::string before = nkvl_test::ReadFile(ini);
  const std::string file = "設定ファイル " + ini + " に保存できません";

  // The box that follows a dialog: its caption, a window other than the dialog.
  const auto answerBox = [&](e2e::ProgramWindows& titled, unsigned long dialogId, const std::string& shot) {
    ASSERT_TRUE(Eventually([&] {
      const auto b = titled.box();
      return b && b->id != dialogId && x_.focusWindow() == b->id;
    })) << "no message after the save";
    const e2e::WindowInfo box = *titled.box();
    ASSERT_TRUE(Eventually([&] {
      const std::vector<std::uint32_t> px = x_.image(box.x, box.y, box.width, box.height);
      return std::any_of(px.begin(), px.end(), [&](std::uint32_t p) { return p != px.front(); });
    })) << "the message is never drawn";
    screenshot(box, shot);
    x_.key(XK_Return);
    ASSERT_TRUE(Eventually([&] { return !titled.box(); })) << "the message stays";
  };
  const auto saveRefused = [&](const std::u32string& text, const std::string& shot) {
    answerBox(password_, savePassword(text).id, shot);
  };
  saveRefused(U"neu7", "save-failed-disk-full");
  EXPECT_EQ(nkvl_test::ReadFile(ini), before);

  e2e::ProgramWindows colour{x_, "色調整"};
  const e2e::WindowInfo cd = open(kColourItem, colour);
  x_.key(XK_Tab);  // red, selected
  x_.type(U"17");
  for (int i = 0; i < 3; ++i) x_.key(XK_Tab);
  x_.key(XK_Return);  // on the focused 設定
  answerBox(colour, cd.id, "colour-save-failed");
  EXPECT_EQ(nkvl_test::ReadFile(ini), before);

  e2e::ProgramWindows sound{x_, "効果音・ＢＧＭ"};
  const e2e::WindowInfo sd = open(kSoundItem, sound);
  for (int i = 0; i < 4; ++i) x_.key(XK_Tab);  // to the path field
  x_.type(U"/tmp/new.wav");
  for (int i = 0; i < 3; ++i) x_.key(XK_Tab, true);
  x_.key(XK_Return);  // on the focused 設定
  answerBox(sound, sd.id, "sound-save-failed");
  EXPECT_EQ(nkvl_test::ReadFile(ini), before);

  ASSERT_TRUE(disk.makeReadOnly());
  saveRefused(U"neu7", "save-failed-read-only");
  EXPECT_EQ(nkvl_test::ReadFile(ini), before);
  EXPECT_EQ(profilePassword(), "kvl");

  lock();
  unlockWith(U"neu7");
  EXPECT_TRUE(Eventually([&] { return windows_.icon() && !windows_.lockWindow(); })) << "the new password does not hold";
  closeFromIconMenu();
  EXPECT_EQ(app_->waitForExit(5s), 0);
}

// The first start on a disk too small for the frames: the file cut short is removed,
// a message says so, and the lock plays its waves from the frames computed.
TEST_F(SavesTest, FramesTheDiskCannotHoldAreSaidAndLeaveNoCutFile) {
  nkvl_test::SmallDisk disk(nkvl_test::TestWindowsDir(), 60 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
  const std::string pattern = nkvl_test::TestWindowsDir() + "/nkvlbmp.dat";
  start();
  ASSERT_TRUE(Eventually([&] { return boxes_.box() && x_.focusWindow() == boxes_.box()->id; }, 15s))
      << "no first start's message";
  const unsigned long first = boxes_.box()->id;
  x_.key(XK_Return);
  ASSERT_TRUE(Eventually([&] {
    const auto b = boxes_.box();
    return b && b->id != first && x_.focusWindow() == b->id;
  }, 15s)) << "no message about the pattern file";
  const e2e::WindowInfo box = *boxes_.box();
  ASSERT_TRUE(Eventually([&] {
    const std::vector<std::uint32_t> px = x_.image(box.x, box.y, box.width, box.height);
    return std::any_of(px.begin(), px.end(), [&](std::uint32_t p) { return p != px.front(); });
  })) << "the message is never drawn";
  screenshot(box, "pattern-file-cut");
  EXPECT_FALSE(std::filesystem::exists(pattern)) << nkvl_test::ReadFile(pattern).size() << " bytes left";
  x_.key(XK_Return);
  ASSERT_TRUE(Eventually([&] { return !boxes_.box(); })) << "the message stays";
  lock();
  EXPECT_TRUE(lockHandledInput()) << "no wave from the frames computed";
  x_.key(XK_Return);
  ASSERT_TRUE(Eventually([&] { return windows_.icon() && !windows_.lockWindow(); })) << "Return did not unlock";
  closeFromIconMenu();
  EXPECT_EQ(app_->waitForExit(5s), 0);
  EXPECT_FALSE(std::filesystem::exists(pattern));
}

}  // namespace
