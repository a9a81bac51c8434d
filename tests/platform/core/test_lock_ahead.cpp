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

}  // namespace
