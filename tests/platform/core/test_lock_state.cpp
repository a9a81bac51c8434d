// The lock's stages and the moves between them, and ShowWindow reporting to them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lock_window.h"
#include "platform/core/lock/lock_state.h"
#include "platform/core/user/window_registry.h"
#include "platform/extensions.h"
#include "platform/headless/headless_backend.h"
#include "platform/win.h"

namespace {

using platform::LockStage;

// The numbers matter to a reader of failures: the tests print moves by value, so "0 2 3" in a
// trace means kHoldAhead, kWindowMade, kHeld. An entry put in the middle shifts the ones after it,
// and a new one needs its case in Apply.
enum Move {
  kHoldAhead,
  kBeginLock,
  kWindowMade,
  kHeld,
  kTakenOver,
  kRefused,
  kEnded,
  kBeginUnlock,
  kUnlocked,
  kHeldOther,  // LockHeld for another window than the lock's
};

// A plain window: the lock's record of what shows ahead is kept on it.
HWND MakeWindow() {
  // Each call registers the class again and ignores the result: from the second call on the name
  // is taken, and CreateWindowEx uses the class registered first.
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "LockStateWindow";
  RegisterClass(&wc);
  return CreateWindowEx(0, "LockStateWindow", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

// Gives back whether the lock's state accepted the move. Every move that names a window is made
// for `w`, except kHeldOther, which makes the same call as kHeld for `other`, so that only the
// window can be the cause of a refusal.
bool Apply(Move m, HWND w, HWND other) {
  switch (m) {
    case kHoldAhead: return platform::HoldAhead();
    case kBeginLock: return platform::BeginLock(w);
    case kWindowMade: return platform::LockWindowMade(w);
    case kHeld: return platform::LockHeld(w);
    case kTakenOver: return platform::LockTakenOver(w);
    case kRefused: return platform::LockRefused(w);
    case kEnded: return platform::LockEnded();
    case kBeginUnlock: return platform::BeginUnlock(w);
    case kUnlocked: return platform::Unlocked(w, platform::WindowState::Iconic);
    case kHeldOther: return platform::LockHeld(other);
  }
  // Reached only by a value outside the enum, which then counts as a refused move.
  return false;
}

struct Path {
  std::vector<Move> moves;  // from icon, each one taken
  LockStage stage;
  bool covers;  // the window covers the screen and takes the lock's input
  bool ahead;   // it shows ahead of the program (and its record says so)
};

TEST(LockState, EachPathOfMovesEndsInItsStage) {
  // A lock starts in one of two ways: kBeginLock names its window at once, while kHoldAhead starts
  // without one and gets it from kWindowMade. The way taken shows later: kRefused straight after
  // kBeginLock leaves nothing covered, but after a hold ahead has reached kHeld the window goes on
  // covering until kEnded. kTakenOver drops `ahead` alone; the stage and the cover stay.
  const Path paths[] = {
      {{}, LockStage::kIcon, false, false},
      {{kBeginLock}, LockStage::kLocking, false, false},
      {{kBeginLock, kHeld}, LockStage::kLocked, true, false},
      {{kBeginLock, kRefused}, LockStage::kRefused, false, false},
      {{kBeginLock, kRefused, kEnded}, LockStage::kIcon, false, false},
      {{kBeginLock, kHeld, kBeginUnlock}, LockStage::kUnlocking, true, false},
      {{kBeginLock, kHeld, kBeginUnlock, kUnlocked}, LockStage::kIcon, false, false},
      {{kHoldAhead}, LockStage::kLocking, false, false},
      {{kHoldAhead, kEnded}, LockStage::kIcon, false, false},
      {{kHoldAhead, kWindowMade}, LockStage::kLocking, false, true},
      {{kHoldAhead, kWindowMade, kEnded}, LockStage::kIcon, false, false},
      {{kHoldAhead, kWindowMade, kHeld}, LockStage::kLocked, true, true},
      {{kHoldAhead, kWindowMade, kHeld, kTakenOver}, LockStage::kLocked, true, false},
      {{kHoldAhead, kWindowMade, kHeld, kRefused}, LockStage::kRefused, true, true},
      {{kHoldAhead, kWindowMade, kHeld, kRefused, kEnded}, LockStage::kIcon, false, false},
      {{kHoldAhead, kWindowMade, kHeld, kEnded}, LockStage::kIcon, false, false},
      {{kHoldAhead, kWindowMade, kHeld, kBeginUnlock}, LockStage::kUnlocking, true, false},
      {{kHoldAhead, kWindowMade, kHeld, kTakenOver, kBeginUnlock, kUnlocked}, LockStage::kIcon, false, false},
  };
  const HWND w = MakeWindow();
  const HWND other = MakeWindow();
  for (const Path& p : paths) {
    // The same two windows serve every row, so each path depends on this to start from the icon.
    platform::ResetLockState();
    std::string trace;
    for (Move m : p.moves) {
      // Added before the move is tried, so the refused move is the last number in the message.
      trace += std::to_string(m) + " ";
      ASSERT_TRUE(Apply(m, w, other)) << "move refused after " << trace;
    }
    SCOPED_TRACE("moves " + trace);
    EXPECT_EQ(platform::CurrentLockStage(), p.stage);
    EXPECT_EQ(platform::LockCovers(w), p.covers);
    EXPECT_FALSE(platform::LockCovers(other)) << "another window never covers";
    EXPECT_EQ(platform::LockShownAhead(w), p.ahead);
    // The flag is kept in two places, the lock's state and the window's record, and both have to
    // change on the same move.
    EXPECT_EQ(platform::FindWindowRecord(w)->shownAhead, p.ahead) << "the record says otherwise";
  }
}

// The moves that lead up to the stage must all be accepted; only the last one, `refused`, must
// fail.
struct Refusal {
  std::vector<Move> moves;  // from icon, to the stage tried
  Move refused;
};

TEST(LockState, AMoveItsStageDoesNotAllowChangesNothing) {
  // Some moves are refused here and accepted in the table of paths, since the way to the stage
  // counts too: after kBeginLock and kHeld both kRefused and kEnded fail, but after kHoldAhead,
  // kWindowMade and kHeld both are allowed. kHeld right after kHoldAhead fails because the lock
  // has no window yet.
  const Refusal cases[] = {
      {{}, kHeld},
      {{}, kTakenOver},
      {{}, kRefused},
      {{}, kEnded},
      {{}, kBeginUnlock},
      {{}, kUnlocked},
      {{}, kWindowMade},
      {{kBeginLock}, kBeginLock},
      {{kBeginLock}, kHoldAhead},
      {{kBeginLock}, kWindowMade},
      {{kBeginLock}, kTakenOver},
      {{kBeginLock}, kBeginUnlock},
      {{kBeginLock}, kHeldOther},
      {{kHoldAhead}, kBeginLock},
      {{kHoldAhead}, kHeld},
      {{kBeginLock, kHeld}, kRefused},
      {{kBeginLock, kHeld}, kEnded},
      {{kBeginLock, kHeld}, kTakenOver},
      {{kBeginLock, kHeld}, kUnlocked},
      {{kHoldAhead, kWindowMade, kHeld}, kWindowMade},
      {{kHoldAhead, kWindowMade, kHeld}, kUnlocked},
      {{kBeginLock, kRefused}, kHeld},
      {{kBeginLock, kRefused}, kBeginUnlock},
      {{kBeginLock, kHeld, kBeginUnlock}, kEnded},
      {{kBeginLock, kHeld, kBeginUnlock}, kHeld},
  };
  const HWND w = MakeWindow();
  const HWND other = MakeWindow();
  for (const Refusal& c : cases) {
    platform::ResetLockState();
    for (Move m : c.moves) ASSERT_TRUE(Apply(m, w, other));
    // Taken after the accepted moves and before the refused one. The window is compared as well as
    // the stage, as a refused move could leave the stage alone and still change whose lock it is.
    const LockStage stage = platform::CurrentLockStage();
    const HWND window = platform::LockWindow();
    const bool covers = platform::LockCovers(w), ahead = platform::LockShownAhead(w);
    SCOPED_TRACE("move " + std::to_string(c.refused) + " after " + std::to_string(c.moves.size()) + " moves");
    EXPECT_FALSE(Apply(c.refused, w, other));
    EXPECT_EQ(platform::CurrentLockStage(), stage);
    EXPECT_EQ(platform::LockWindow(), window);
    EXPECT_EQ(platform::LockCovers(w), covers);
    EXPECT_EQ(platform::LockShownAhead(w), ahead);
  }
}

TEST(LockState, TheLockWindowGoneLeavesNoLock) {
  const HWND w = MakeWindow();
  ASSERT_TRUE(platform::BeginLock(w));
  ASSERT_TRUE(platform::LockHeld(w));
  // A window made just for this call, so its handle cannot be the lock's.
  platform::LockWindowGone(MakeWindow());
  EXPECT_EQ(platform::CurrentLockStage(), LockStage::kLocked) << "another window's end is not the lock's";
  // Nothing here tells the lock's state about it: destroying the window has to do that by itself.
  DestroyWindow(w);
  EXPECT_EQ(platform::CurrentLockStage(), LockStage::kIcon);
  EXPECT_FALSE(platform::LockCovers(w));
}

TEST(LockState, ShowWindowReportsEachStageOfALockAndItsRefusal) {
  const HWND h = MakeLockWindow("LockStateLock");
  SetLockPassword("pw");
  // Brings the window to the icon first, so that the SW_RESTORE below is a lock and the next
  // SW_SHOWMINIMIZED an unlock.
  ShowWindow(h, SW_SHOWMINIMIZED);
  EXPECT_EQ(platform::CurrentLockStage(), LockStage::kIcon);
  ShowWindow(h, SW_RESTORE);
  EXPECT_EQ(platform::CurrentLockStage(), LockStage::kLocked);
  EXPECT_TRUE(platform::LockCovers(h));
  ShowWindow(h, SW_SHOWMINIMIZED);
  EXPECT_EQ(platform::CurrentLockStage(), LockStage::kIcon);

  // The back end cannot take the input: refused, told in a box (the menu's lock
  // runs in a message handler), and back to the icon.
  platform::headless::HeadlessBackend& backend = platform::headless::Instance();
  backend.lockFailure = platform::LockFailure::KeyboardBusy;
  // Boxes may have been shown before, so the check below is for one more and not for a total.
  const std::size_t boxes = backend.boxes.size();
  PostMessage(h, WM_SYSCOMMAND, SC_RESTORE, 0);
  MSG msg;
  ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
  // The try, the refusal, its box and the return to the icon all happen inside this one dispatch;
  // no further message is fetched before the checks.
  DispatchMessage(&msg);
  EXPECT_EQ(backend.boxes.size(), boxes + 1) << "the refusal was not told";
  EXPECT_EQ(platform::CurrentLockStage(), LockStage::kIcon);
  EXPECT_TRUE(IsIconic(h));
  // Set on the shared back end, so it would go on failing locks made after this one.
  backend.lockFailure = platform::LockFailure::None;
  DestroyWindow(h);
}

}  // namespace
