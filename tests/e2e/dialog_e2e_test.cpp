// Dialogs on the desktop back end: the dialog fixture's controls driven through
// XTEST as a person would; the notifications they send, in order, and what they
// show.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "desktop.h"
#include "fixture_log.h"
#include "support/requires.h"
#include "support/temp_dir.h"
#include "x_client.h"

namespace {

using namespace std::chrono_literals;
using e2e::Eventually;

class DialogViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NKVL_REQUIRE_DISPLAY();
    ASSERT_TRUE(x_.connected());
    log_ = e2e::FixtureLogReader(nkvl_test::TestWorkDir() + "/fixture.log");
    app_ = std::make_unique<e2e::ChildProcess>(
        NKVL_DIALOG_FIXTURE,
        std::map<std::string, std::string>{
            {"QT_QPA_PLATFORM", "xcb"}, {"NKVL_FIXTURE_LOG", log_.path()}, {"SDL_AUDIODRIVER", "dummy"}});
    ASSERT_TRUE(app_->started());
    ASSERT_TRUE(Eventually([&] { return dialog_.box() && x_.focusWindow() == dialog_.box()->id; }, 15s))
        << "no dialog with the keyboard focus";
    std::istringstream units(log_.lines().at(0));
    std::string word;
    units >> word >> bx_ >> by_;
    ASSERT_EQ(word, "units");
    box_ = *dialog_.box();
  }

  // A point of the dialog in dialog units, on the screen.
  int sx(int du) const { return box_.x + du * bx_ / 4; }
  int sy(int du) const { return box_.y + du * by_ / 8; }
  // The scroll bar as the screen shows it, with the pointer away from it (no hover
  // once the style has redrawn it: compare within Eventually).
  std::vector<std::uint32_t> bar() {
    x_.move(sx(155), sy(100));
    return x_.image(sx(10), sy(66), sx(150) - sx(10), sy(76) - sy(66));
  }
  static bool Reddish(std::uint32_t p) { return (p >> 16 & 0xFF) > 150 && (p >> 8 & 0xFF) < 90 && (p & 0xFF) < 90; }

  e2e::XClient x_;
  e2e::ProgramWindows dialog_{x_, "Fixture Dialog"};
  e2e::WindowInfo box_;
  int bx_ = 0, by_ = 0;
  e2e::FixtureLogReader log_{""};
  std::unique_ptr<e2e::ChildProcess> app_;
};

TEST_F(DialogViewTest, EveryControlNotifiesInOrderAndShowsWhatTheProgramSet) {
  EXPECT_EQ(log_.lines().at(1), "cmd 100 3") << "the first tab stop, the list, has the focus";
  // Owner drawing and the scroll bar's brush are on the screen.
  EXPECT_TRUE(Eventually([&] { return x_.pixel(sx(135), sy(25)) == 0x00FF00u; })) << "the owner-drawn button";
  // The style shades it, but most of it is the brush's red; the picture of it
  // without hover is the same in two looks.
  std::vector<std::uint32_t> barBefore;
  EXPECT_TRUE(Eventually([&] {
    barBefore = bar();
    return std::count_if(barBefore.begin(), barBefore.end(), Reddish) > static_cast<long>(barBefore.size() / 2) &&
           bar() == barBefore;
  })) << "the scroll bar is not on its brush";

  // The list: opened, an item chosen with the keyboard, closed.
  std::size_t mark = log_.lines().size();
  x_.click(sx(60), sy(14));
  ASSERT_TRUE(e2e::PopupTakesKeys(x_)) << "the list did not open";
  x_.key(XK_Down);
  x_.key(XK_Down);
  x_.key(XK_Return);
  EXPECT_EQ(log_.linesUntil(mark, "cmd 100 8"), (std::vector<std::string>{"cmd 100 7", "cmd 100 1", "cmd 100 8"}));

  // The edit: focus from the list, then one change a character; without
  // ES_AUTOHSCROLL typing stops at the visible width.
  mark = log_.lines().size();
  x_.click(sx(40), sy(36));
  x_.type(U"abc");
  ASSERT_TRUE(Eventually([&] { return log_.lines().size() >= mark + 5; }));
  EXPECT_EQ(log_.linesUntil(mark, "cmd 200 768"), (std::vector<std::string>{"cmd 100 4", "cmd 200 256", "cmd 200 768",
                                                                        "cmd 200 768", "cmd 200 768"}));
  mark = log_.lines().size();
  x_.type(std::u32string(40, U'w'));

  // The check box: the core sets its mark at the click; Space toggles it back. The
  // click comes after the keys: its lines tell that all of them have been handled.
  x_.click(sx(20), sy(54));
  const auto typedAndClicked = log_.linesUntil(mark, "check 1");
  const auto changes = std::count(typedAndClicked.begin(), typedAndClicked.end(), "cmd 200 768");
  EXPECT_GE(changes, 1) << "no typed w was taken";
  EXPECT_LT(changes, 40) << "typing went past the edit's width";
  EXPECT_EQ(std::vector<std::string>(typedAndClicked.end() - std::min<std::ptrdiff_t>(3, std::ssize(typedAndClicked)),
                                     typedAndClicked.end()),
            (std::vector<std::string>{"cmd 200 512", "cmd 201 0", "check 1"}));
  mark = log_.lines().size();
  x_.key(XK_space);
  EXPECT_EQ(log_.linesUntil(mark, "check 0"), (std::vector<std::string>{"cmd 201 0", "check 0"}));

  // The scroll bar: an arrow reports its code and the end, and the thumb stays,
  // since the program set no position.
  mark = log_.lines().size();
  x_.click(sx(150) - 4, sy(71));
  EXPECT_EQ(log_.linesUntil(mark, "hscroll 203 8 0"), (std::vector<std::string>{"hscroll 203 1 0", "hscroll 203 8 0"}));
  EXPECT_TRUE(Eventually([&] { return bar() == barBefore; })) << "the scroll bar moved its own thumb";
  // Dragging the thumb tracks, and the release gives the position the program sets.
  mark = log_.lines().size();
  x_.drag(sx(80), sy(71), sx(80) + 60, sy(71));
  const auto drag = log_.linesUntil(mark, "hscroll 203 8 0");
  ASSERT_GE(drag.size(), 3u);
  EXPECT_EQ(drag.front().rfind("hscroll 203 5 ", 0), 0u) << drag.front();
  const std::string released = drag[drag.size() - 2];
  ASSERT_EQ(released.rfind("hscroll 203 4 ", 0), 0u) << released;
  EXPECT_GT(std::stoi(released.substr(14)), 128);
  EXPECT_TRUE(Eventually([&] { return bar() != barBefore; })) << "the thumb is not where the program set it";

  // Return with the focus on the check box gives the default push button.
  x_.key(XK_Return);
  EXPECT_EQ(log_.linesUntil(0, "end 1").back(), "end 1");
  EXPECT_EQ(app_->waitForExit(5s), 0);
}

TEST_F(DialogViewTest, TabWalksTheTabStopsAndEscapeCancels) {
  const std::size_t mark = log_.lines().size();
  x_.key(XK_Tab);   // the edit
  x_.key(XK_Tab);   // the check box
  x_.key(XK_space); // typed right after the Tab: it belongs to the check box
  EXPECT_EQ(log_.linesUntil(mark, "check 1"),
            (std::vector<std::string>{"cmd 100 4", "cmd 200 256", "cmd 200 512", "cmd 201 0", "check 1"}));
  x_.key(XK_Tab, true);  // back to the edit
  x_.type(U"x");
  EXPECT_EQ(log_.linesUntil(mark, "cmd 200 768").back(), "cmd 200 768");
  x_.key(XK_Escape);
  EXPECT_EQ(log_.linesUntil(0, "end 2").back(), "end 2");
}

}  // namespace

namespace {

// The file-open dialog over the fixture's dialog: a path typed and Return gives
// it; a path longer than the 64-byte buffer is refused in the file dialog, which
// stays; Escape cancels.
TEST_F(DialogViewTest, TheFileDialogGivesAPathThatFitsAndRefusesOneThatDoesNot) {
  const std::string dir = nkvl_test::TestWorkDir();
  const std::string fits = dir + "/a.wav";
  const std::string tooLong = dir + "/" + std::string(64 - dir.size(), 'b') + ".wav";
  nkvl_test::WriteFile(fits, "RIFF");
  nkvl_test::WriteFile(tooLong, "RIFF");
  const auto browse = [&] {
    x_.click(sx(130), sy(91));
    EXPECT_TRUE(Eventually([&] { return x_.focusWindow() != box_.id && x_.focusWindow() > 1; }))
        << "no file dialog took the focus";
  };
  const auto typePath = [&](const std::string& path) {
    x_.type(std::u32string(path.begin(), path.end()));
    x_.key(XK_Return);
  };

  browse();
  const unsigned long fileDialog = x_.focusWindow();
  std::size_t mark = log_.lines().size();
  typePath(tooLong);
  // The refusal is a box of its own over the file dialog.
  EXPECT_TRUE(Eventually([&] { return x_.focusWindow() != fileDialog && x_.focusWindow() != box_.id; }))
      << "no refusal";
  x_.key(XK_Return);
  EXPECT_TRUE(Eventually([&] { return x_.focusWindow() == fileDialog; })) << "the file dialog did not stay";
  EXPECT_EQ(log_.lines().size(), mark) << "a path that does not fit was given";
  x_.key(XK_Escape);
  EXPECT_EQ(log_.linesUntil(mark, "file 0 0").back(), "file 0 0");

  browse();
  mark = log_.lines().size();
  typePath(fits);
  EXPECT_EQ(log_.linesUntil(mark, "file 1 " + fits).back(), "file 1 " + fits);
  x_.key(XK_Escape);
  EXPECT_EQ(log_.linesUntil(0, "end 2").back(), "end 2");
}

}  // namespace
