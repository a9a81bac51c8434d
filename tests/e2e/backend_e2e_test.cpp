// The desktop back end on a real X server: the lock fixture is driven through
// XTEST as a person would, and what it shows, grabs and receives is checked.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <tuple>

#include "child_process.h"
#include "desktop.h"
#include "fixture_log.h"
#include "support/requires.h"
#include "support/temp_dir.h"
#include "x_client.h"

namespace {

using namespace std::chrono_literals;
using e2e::Eventually;
using e2e::kAlreadyGrabbed;
using e2e::kGrabSuccess;
using e2e::WindowInfo;

constexpr char kTitle[] = "NKVL Fixture";

class LockWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NKVL_REQUIRE_DISPLAY();
    ASSERT_TRUE(x_.connected());
    log_ = e2e::FixtureLogReader(nkvl_test::TestWorkDir() + "/fixture.log");
    // The test's own NKVL_WINDIR and working directory are inherited.
    std::map<std::string, std::string> env{
        {"QT_QPA_PLATFORM", "xcb"}, {"NKVL_FIXTURE_LOG", log_.path()}, {"SDL_AUDIODRIVER", "dummy"}};
    if (transparent_) env["NKVL_FIXTURE_TRANSPARENT"] = "1";
    app_ = std::make_unique<e2e::ChildProcess>(NKVL_LOCK_FIXTURE, env);
    ASSERT_TRUE(app_->started());
    ASSERT_TRUE(Eventually([&] { return log_.hasLine("ready") && icon(); }, 15s)) << "the fixture shows no icon";
  }

  // The bytes of the WM_CHAR messages received so far.
  std::string chars() {
    std::string out;
    for (const std::string& line : log_.lines())
      if (line.rfind("char ", 0) == 0) out += static_cast<char>(std::stoi(line.substr(5), nullptr, 16));
    return out;
  }

  std::optional<WindowInfo> lockWindow() { return windows_.lockWindow(); }
  std::optional<WindowInfo> icon() { return windows_.icon(); }
  std::optional<WindowInfo> box() { return windows_.box(); }

  void doubleClickIcon() {
    const auto i = icon();
    ASSERT_TRUE(i);
    x_.doubleClick(i->x + i->width / 2, i->y + i->height / 2);
  }
  void lock() {
    doubleClickIcon();
    ASSERT_TRUE(Eventually([&] { return lockWindow().has_value(); })) << "the double click did not lock";
  }
  // The lock is on the screen and what is there is not of this colour.
  bool lockHides(int x, int y, std::uint32_t colour) { return lockWindow() && x_.pixel(x, y) != colour; }

  bool transparent_ = false;
  e2e::XClient x_;
  e2e::ProgramWindows windows_{x_, kTitle};
  e2e::FixtureLogReader log_{""};
  std::unique_ptr<e2e::ChildProcess> app_;
};

TEST_F(LockWindowTest, StartsAsIconDoubleClickLocksAndMinimisingFreesTheInput) {
  EXPECT_FALSE(lockWindow());
  ASSERT_EQ(x_.grabKeyboard(), kGrabSuccess) << "the screen is free while iconic";
  x_.ungrabKeyboard();

  lock();
  EXPECT_TRUE(log_.hasLine("sys F120")) << "a double click restores through the system command";
  EXPECT_FALSE(icon()) << "the icon and its menu are gone while locked";
  EXPECT_EQ(x_.grabKeyboard(), kAlreadyGrabbed);
  EXPECT_EQ(x_.grabPointer(), kAlreadyGrabbed);

  x_.key(XK_Escape);  // the fixture minimises itself on Escape
  ASSERT_TRUE(Eventually([&] { return icon() && !lockWindow(); }));
  EXPECT_EQ(x_.grabKeyboard(), kGrabSuccess);
  EXPECT_EQ(x_.grabPointer(), kGrabSuccess);
  x_.ungrabKeyboard();
  x_.ungrabPointer();
}

TEST_F(LockWindowTest, TypedKeysArriveAsCodePage932Bytes) {
  lock();
  x_.type(U"aZ1");
  x_.key(XK_Return);
  x_.type(U"ア");
  x_.key(XK_BackSpace);
  x_.key(XK_Tab);
  x_.key(XK_c, false, true);
  x_.type(U"é");  // no code page 932 form
  const std::string expected = "aZ1\r\x83\x41\b\t\x03\xFF";
  EXPECT_TRUE(Eventually([&] { return chars().size() >= expected.size(); }));
  EXPECT_EQ(chars(), expected);
}

TEST_F(LockWindowTest, MouseButtonsPostTheirPoint) {
  lock();
  // One at a time: presses beyond two waiting in the queue are dropped.
  const struct {
    int x, y, button;
    const char* line;
  } presses[] = {{100, 200, 1, "button 0201 100 200"}, {300, 40, 3, "button 0204 300 40"}, {5, 6, 2, "button 0207 5 6"}};
  for (const auto& p : presses) {
    x_.click(p.x, p.y, p.button);
    EXPECT_TRUE(Eventually([&] { return log_.hasLine(p.line); })) << p.line;
  }
}

// A transparent lock shows nothing of its own where it has drawn nothing: there the
// pointer is over what lies under it, and still every press is the lock's, at its
// point, the keys too, and no other client gets the input.
class TransparentLockTest : public LockWindowTest {
 protected:
  void SetUp() override {
    transparent_ = true;
    LockWindowTest::SetUp();
  }
};

TEST_F(TransparentLockTest, PressesWhereItShowsNothingAreTheLocksAndTheInputStaysHeld) {
  const unsigned long under = x_.mapWindow(0, 0, 400, 300, 0x00FF00, false);
  lock();
  // Not in the overlay, which would hide the desktop: among the root's children, on top.
  EXPECT_TRUE(Eventually([&] {
    const auto order = x_.stackingOrder();
    return lockWindow() && !order.empty() && order.back() == lockWindow()->id;
  })) << "the lock is not the topmost of the root's children";
  EXPECT_EQ(x_.pixel(200, 150), 0x00FF00u) << "the desktop does not show through";
  // One at a time: presses beyond the few that may wait are dropped.
  for (const auto& [x, y, button, line] : {std::tuple{100, 200, 1, "button 0201 100 200"},
                                           std::tuple{300, 40, 3, "button 0204 300 40"},
                                           std::tuple{700, 600, 2, "button 0207 700 600"}}) {
    x_.click(x, y, button);
    EXPECT_TRUE(Eventually([&, line = line] { return log_.hasLine(line); })) << line;
  }
  x_.type(U"a");
  EXPECT_TRUE(Eventually([&] { return chars() == "a"; }));
  EXPECT_EQ(x_.grabKeyboard(), kAlreadyGrabbed);
  EXPECT_EQ(x_.grabPointer(), kAlreadyGrabbed);
  x_.paint(under, 0x0000FF);
  EXPECT_TRUE(Eventually([&] { return x_.pixel(200, 150) == 0x0000FFu; })) << "the desktop shows as it was";
}

TEST_F(LockWindowTest, WindowAboveIsCoveredAgainByTheSnapshot) {
  constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00;
  const unsigned long red = x_.mapWindow(40, 40, 120, 120, kRed, false);
  ASSERT_TRUE(Eventually([&] { return x_.pixel(100, 100) == kRed; }));
  lock();
  x_.destroy(red);  // the lock shows what lay under it when it appeared

  const unsigned long green = x_.mapWindow(40, 40, 120, 120, kGreen, true);
  EXPECT_TRUE(Eventually([&] { return lockHides(100, 100, kGreen); })) << "a newly mapped window stays above the lock";
  EXPECT_TRUE(Eventually([&] { return x_.pixel(100, 100) == kRed; })) << "the lock does not repaint its snapshot";

  x_.raise(green);
  EXPECT_TRUE(Eventually([&] { return lockHides(100, 100, kGreen); })) << "a raised window stays above the lock";
  EXPECT_TRUE(Eventually([&] { return x_.pixel(100, 100) == kRed; }));
}

TEST_F(LockWindowTest, MessageBoxOverTheLockIsOnTopAndTheLockComesBackAfterIt) {
  lock();
  const auto before = x_.image(0, 0, x_.screenWidth(), x_.screenHeight());
  x_.type(U"m");  // the fixture shows an OK/Cancel box
  // Shown over the lock: its pixels are on the screen.
  const auto boxShows = [&] {
    const auto b = box();
    if (!b) return false;
    const auto now = x_.image(b->x, b->y, b->width, b->height);
    for (int y = 0; y < b->height; ++y)
      for (int x = 0; x < b->width; ++x)
        if (now[static_cast<std::size_t>(y * b->width + x)] !=
            before[static_cast<std::size_t>((b->y + y) * x_.screenWidth() + b->x + x)])
          return true;
    return false;
  };
  ASSERT_TRUE(Eventually(boxShows)) << "the box is not above the lock";
  ASSERT_TRUE(Eventually([&] { return box() && x_.focusWindow() == box()->id; })) << "the box has no keyboard focus";
  x_.key(XK_Escape);
  EXPECT_TRUE(Eventually([&] { return log_.hasLine("box 2"); })) << "Escape did not cancel the box";
  EXPECT_TRUE(Eventually([&] { return !box(); }));

  x_.mapWindow(0, 0, 50, 50, 0x0000FF, true);
  EXPECT_TRUE(Eventually([&] { return lockHides(25, 25, 0x0000FF); })) << "the lock no longer keeps itself on top";
  x_.type(U"x");
  EXPECT_TRUE(Eventually([&] { return chars() == "mx"; })) << "the lock did not get the keyboard back";
}

TEST_F(LockWindowTest, AMessageBoxIsWideEnoughForItsCaption) {
  // The fixture's 'w' box: the text "OK" under this caption.
  const std::string caption = "NKVL Fixture: a caption that is much wider than the text of its box";
  lock();
  x_.type(U"w");
  std::vector<WindowInfo> boxes;
  ASSERT_TRUE(Eventually([&] { return !(boxes = x_.viewableWindows(caption)).empty(); })) << "no box";
  // A bold title font gives 6 pixels a character at the least; a window manager's
  // title bar adds its icon and buttons.
  EXPECT_GE(boxes.front().width, static_cast<int>(caption.size()) * 6 + 100);
  ASSERT_TRUE(Eventually([&] { return x_.focusWindow() == boxes.front().id; })) << "the box has no keyboard focus";
  x_.key(XK_Return);
  EXPECT_TRUE(Eventually([&] { return log_.hasLine("box 1"); }));
}

TEST_F(LockWindowTest, CloseRequestIsIgnoredWhileLockedAndHonouredOnTheIcon) {
  lock();
  x_.requestClose(lockWindow()->id);
  x_.type(U"x");  // arrives after the close request has been handled
  ASSERT_TRUE(Eventually([&] { return chars() == "x"; }));
  EXPECT_FALSE(log_.hasLine("close"));
  EXPECT_TRUE(lockWindow());

  x_.key(XK_Escape);
  ASSERT_TRUE(Eventually([&] { return icon().has_value(); }));
  x_.requestClose(icon()->id);
  EXPECT_EQ(app_->waitForExit(5s), 0) << "a close of the icon ends the program";
  EXPECT_TRUE(log_.hasLine("close"));
}

TEST_F(LockWindowTest, IconMenuOffersTheEditedSystemMenuInOrder) {
  // Down n times from the top of the menu: the two inserted items, then past the
  // separator the first standard item left.
  const std::pair<int, const char*> choices[] = {{1, "sys E200"}, {2, "sys E000"}, {3, "sys F010"}};
  for (const auto& [downs, line] : choices) {
    const auto i = icon();
    ASSERT_TRUE(i);
    x_.click(i->x + i->width / 2, i->y + i->height / 2);
    ASSERT_TRUE(e2e::PopupTakesKeys(x_)) << "no menu opened";
    for (int n = 0; n < downs; ++n) x_.key(XK_Down);
    x_.key(XK_Return);
    EXPECT_TRUE(Eventually([&, line = line] { return log_.hasLine(line); })) << line;
    ASSERT_TRUE(Eventually([&] { return x_.viewableOverrideRedirectWindows().empty(); })) << "the menu stays open";
  }
  EXPECT_FALSE(lockWindow()) << "choosing items did not restore the window";
}

TEST_F(LockWindowTest, GrabHeldElsewhereKeepsTheIconAndSaysSo) {
  ASSERT_EQ(x_.grabKeyboard(), kGrabSuccess);
  doubleClickIcon();
  ASSERT_TRUE(Eventually([&] { return box().has_value(); })) << "no message box about the failed lock";
  EXPECT_FALSE(lockWindow());
  EXPECT_TRUE(icon());
  EXPECT_EQ(x_.grabPointer(), kGrabSuccess) << "the pointer grab taken meanwhile was not released";
  x_.ungrabPointer();
  x_.ungrabKeyboard();

  ASSERT_TRUE(Eventually([&] { return box() && x_.focusWindow() == box()->id; })) << "the box has no keyboard focus";
  x_.key(XK_Return);  // closes the box
  ASSERT_TRUE(Eventually([&] { return !box(); }));
  EXPECT_FALSE(lockWindow());
  EXPECT_TRUE(icon());
  lock();  // once the other grab has gone, locking works again
}

}  // namespace
