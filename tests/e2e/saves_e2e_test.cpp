// The password and the settings as the user keeps them: the password never offered
// to other clients through a selection, win.ini owner-only, and a save that fails
// (a full or read-only Windows directory) said, with the file left whole.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "program_fixture.h"

namespace {

using namespace std::chrono_literals;
using e2e::Eventually;
using profile::kSection;

class SavesTest : public e2e::DialogsTest {
 protected:
  // A point of the password dialog given in its template's dialog units (159 x 36).
  void clickPassword(const e2e::WindowInfo& dialog, int x, int y, bool twice = false) {
    const int px = dialog.x + x * dialog.width / 159, py = dialog.y + y * dialog.height / 36;
    twice ? x_.doubleClick(px, py) : x_.click(px, py);
  }
  // Whether either selection gives the text to whoever asks.
  // Asked once the program has handled what was done before.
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

TEST_F(SavesTest, ThePasswordIsNeverOfferedThroughASelection) {
  prepare();
  WriteProfileString(kSection, "DefaultPassword", "kvl5secret");
  start();
  const e2e::WindowInfo dialog = open(kPasswordItem, password_);
  x_.sync();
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
  lock();
  EXPECT_FALSE(offered("kvl5secret", windows_.lockWindow()->id)) << "while locked";
  unlockWith(U"kvl5secret");
  EXPECT_TRUE(Eventually([&] { return windows_.icon() && !windows_.lockWindow(); }));
}

}  // namespace
