// The lock a start-up takes ahead of a program started locked.
#include <gtest/gtest.h>

#include "lock_window.h"
#include "platform/core/user/presentation.h"
#include "platform/headless/headless_backend.h"
#include "platform/win.h"

namespace {

platform::headless::HeadlessBackend& Backend() { return platform::headless::Instance(); }

// A lock window as the program makes it: first minimised.
HWND MakeLock() { return MakeLockWindow("AheadLock", DefWindowProc, 0xB0080000u); }

TEST(LockAhead, TheFirstLockWindowCoversAtOnceAndTheProgramsRestoreFindsItLocked) {
  LockAtStart();
  ASSERT_TRUE(Backend().heldAhead) << "the input was not taken first";
  HWND h = MakeLock();
  const auto& shown = Backend().windows[h];
  EXPECT_TRUE(shown.locked) << "not covered as soon as it exists";
  EXPECT_NE(shown.surface.pixels, nullptr);
  EXPECT_TRUE(IsIconic(h)) << "the program's own state is the one it gave";

  // The program's start: minimised (no icon shows), then restored.
  ShowWindow(h, SW_SHOWMINIMIZED);
  EXPECT_TRUE(shown.locked);
  ShowWindow(h, SW_RESTORE);
  EXPECT_FALSE(IsIconic(h));
  EXPECT_TRUE(shown.locked);
  EXPECT_EQ(Backend().locksTaken, 1);

  // From here on an ordinary lock: the unlock shows the icon.
  ShowWindow(h, SW_SHOWMINIMIZED);
  EXPECT_EQ(shown.state, platform::WindowState::Iconic);
  EXPECT_EQ(shown.surface.pixels, nullptr);
  DestroyWindow(h);
}

TEST(LockAhead, AMessageLoopWithoutARestoreEndsItAsTheProgramLeftTheWindow) {
  LockAtStart();
  HWND h = MakeLock();
  ASSERT_TRUE(Backend().windows[h].locked);
  PostMessage(h, WM_USER, 0, 0);
  MSG msg;
  ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
  EXPECT_FALSE(Backend().anyLocked());
  EXPECT_EQ(Backend().windows[h].state, platform::WindowState::Iconic);
  EXPECT_EQ(Backend().windows[h].surface.pixels, nullptr);
  DestroyWindow(h);

  // Held for a window that never came: given back.
  LockAtStart();
  ASSERT_TRUE(Backend().heldAhead);
  PostMessage(nullptr, WM_USER, 0, 0);
  ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
  EXPECT_FALSE(Backend().heldAhead);
}

TEST(LockAhead, WhatIsDrawnReachesTheScreenWhileItShowsThoughTheProgramKeepsItIconic) {
  LockAtStart();
  HWND h = MakeLock();
  ShowWindow(h, SW_SHOWMINIMIZED);
  ASSERT_TRUE(IsIconic(h));
  const auto presented = [&] {
    const int before = Backend().presents;
    platform::MarkDirty(h, RECT{0, 0, 8, 8});
    platform::PresentPending();
    return Backend().presents > before;
  };
  EXPECT_TRUE(presented()) << "the lock on the screen keeps a stale frame";
  PostMessage(h, WM_USER, 0, 0);
  MSG msg;
  ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));  // it ends; the window stays an icon
  EXPECT_FALSE(presented()) << "an icon's drawing went to the screen";
  DestroyWindow(h);
}

TEST(LockAhead, InputThatCannotBeHadLeavesTheStartAsItWas) {
  Backend().lockFailure = platform::LockFailure::KeyboardBusy;
  LockAtStart();
  HWND h = MakeLock();
  EXPECT_FALSE(Backend().anyLocked());
  EXPECT_EQ(Backend().windows[h].state, platform::WindowState::Iconic) << "the icon shows";
  Backend().lockFailure = platform::LockFailure::None;
  ShowWindow(h, SW_RESTORE);  // the program's own lock
  EXPECT_TRUE(Backend().anyLocked());
  DestroyWindow(h);
}

// A keeper that doubted the settings leaves the input to the program: nothing
// covers until the program's start shows its first box (the first start's, before
// its frames), which then shows over the lock.
TEST(LockAhead, InputNotHadAtOnceIsTakenBeforeTheStartsFirstBox) {
  Backend().lockFailure = platform::LockFailure::KeyboardBusy;
  LockAtStart();
  Backend().lockFailure = platform::LockFailure::None;
  HWND h = MakeLock();
  EXPECT_FALSE(Backend().anyLocked()) << "covered before the start was decided";
  MessageBox(nullptr, "first start", "", MB_OK);
  ASSERT_EQ(Backend().boxes.size(), 1u);
  EXPECT_TRUE(Backend().windows[h].locked) << "the box showed over no lock";
  EXPECT_TRUE(IsIconic(h)) << "the program's own state is the one it gave";
  ShowWindow(h, SW_RESTORE);
  EXPECT_TRUE(Backend().windows[h].locked);
  EXPECT_EQ(Backend().locksTaken, 1);
  DestroyWindow(h);
}

// A start whose lock will not hold ends before its first box shows (and so before
// its first frames are computed): the reason on stderr, exit code 1 (a start that
// went on past the box would end with 3).
TEST(LockAhead, AStartThatCannotLockEndsBeforeItsFirstBox) {
  const struct {
    const char* what;
    bool inputHad;
    platform::LockFailure later;
    const char* refusal;
    const char* stderrText;
  } rows[] = {
      {"covered, a password refused", true, platform::LockFailure::None, "refused", "^refused\n$"},
      {"waiting, a password refused", false, platform::LockFailure::None, "refused", "^refused\n$"},
      {"waiting, the keyboard still held", false, platform::LockFailure::KeyboardBusy, nullptr, "keyboard"},
      {"waiting, no session that locks", false, platform::LockFailure::Unsupported, nullptr, "X11"},
  };
  setenv("LC_ALL", "C", 1);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const auto start = [&] {
      Backend().lockFailure = row.inputHad ? platform::LockFailure::None : platform::LockFailure::KeyboardBusy;
      LockAtStart();
      Backend().lockFailure = row.later;
      MakeLock();
      SetLockRefusal(row.refusal);
      MessageBox(nullptr, "first start", "", MB_OK);
      std::exit(3);
    };
    EXPECT_EXIT(start(), ::testing::ExitedWithCode(1), row.stderrText);
  }
  unsetenv("LC_ALL");
}

}  // namespace
