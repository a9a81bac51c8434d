/*
 * Holds the stage, window and early-lock mark of the run's one lock and lets them change only by
 * checked moves. Each move tests the current stage, returns false without effect when it does not
 * fit, and otherwise hands a complete new state to one function, which also keeps the window
 * records in step. Side effects such as notices or the close after an unlock run after that
 * change, so code they call already sees the new stage.
 */
#include "platform/core/lock/lock_state.h"

#include "platform/core/lock/exit_after_unlock.h"
#include "platform/core/lock/login_password.h"
#include "platform/core/lock/sleep_lock.h"
#include "platform/core/lock/start_notice.h"

namespace platform {
namespace {

struct Lock {
  LockStage stage = LockStage::kIcon;
  HWND window = nullptr;
  bool ahead = false;  // the early lock's, until the program takes it over
};

Lock& State() {
  static Lock lock;
  return lock;
}

bool ShowsAhead(const Lock& l) {
  // Unlocking is left out, so a window shown ahead loses its record's mark as soon as its unlock
  // begins, although LockCovers still holds for it.
  return l.ahead && l.window &&
         (l.stage == LockStage::kLocking || l.stage == LockStage::kLocked || l.stage == LockStage::kRefused);
}

// The one way the state changes: the record of a window shown ahead says so for
// exactly as long as it is.
void Become(Lock next) {
  // A copy, since State() returns a reference that the next line overwrites.
  const Lock before = State();
  State() = next;
  // The old record is cleared only if its window stops showing ahead or another takes its place. A
  // window may have no record left, hence the null test.
  if (ShowsAhead(before) && !(ShowsAhead(next) && next.window == before.window))
    if (WindowRecord* rec = FindWindowRecord(before.window)) rec->shownAhead = false;
  if (ShowsAhead(next))
    if (WindowRecord* rec = FindWindowRecord(next.window)) rec->shownAhead = true;
}

bool In(LockStage stage, HWND hWnd) { return State().stage == stage && State().window == hWnd; }

}  // namespace

LockStage CurrentLockStage() { return State().stage; }

HWND LockWindow() { return State().window; }

bool LockCovers(HWND hWnd) {
  const Lock& l = State();
  if (!hWnd || l.window != hWnd) return false;
  return l.stage == LockStage::kLocked || l.stage == LockStage::kUnlocking ||
         (l.stage == LockStage::kRefused && l.ahead);
}

bool LockShownAhead(HWND hWnd) { return hWnd && State().window == hWnd && ShowsAhead(State()); }

bool LockHeldAhead() { return In(LockStage::kLocking, nullptr) && State().ahead; }

bool HoldAhead() {
  if (State().stage != LockStage::kIcon) return false;
  Become({LockStage::kLocking, nullptr, true});
  return true;
}

bool BeginLock(HWND hWnd) {
  if (!hWnd || State().stage != LockStage::kIcon) return false;
  Become({LockStage::kLocking, hWnd, false});
  return true;
}

bool LockWindowMade(HWND hWnd) {
  if (!hWnd || !LockHeldAhead()) return false;
  Become({LockStage::kLocking, hWnd, true});
  return true;
}

bool LockHeld(HWND hWnd) {
  if (!hWnd || !In(LockStage::kLocking, hWnd)) return false;
  Become({LockStage::kLocked, hWnd, State().ahead});
  ReleaseSleepLock();
  // For a lock still ahead the notice waits for LockTakenOver, so each lock gets it once, when it
  // is the program's own.
  if (!State().ahead) NoteLockWithoutPassword(hWnd);
  return true;
}

bool LockTakenOver(HWND hWnd) {
  if (!hWnd || !In(LockStage::kLocked, hWnd) || !State().ahead) return false;
  Become({LockStage::kLocked, hWnd, false});
  NoteLockWithoutPassword(hWnd);
  return true;
}

bool LockRefused(HWND hWnd) {
  const Lock& l = State();
  if (!hWnd || l.window != hWnd || !(l.stage == LockStage::kLocking || (l.stage == LockStage::kLocked && l.ahead)))
    return false;
  Become({LockStage::kRefused, hWnd, l.ahead});
  return true;
}

bool LockEnded() {
  const Lock& l = State();
  // The program's own held lock cannot end here; it has to pass through BeginUnlock and Unlocked.
  if (l.stage != LockStage::kLocking && l.stage != LockStage::kRefused && !(l.stage == LockStage::kLocked && l.ahead))
    return false;
  Become({});
  return true;
}

bool BeginUnlock(HWND hWnd) {
  if (!hWnd || !In(LockStage::kLocked, hWnd)) return false;
  // The ahead mark is carried along because Unlocked needs it to tell an early lock being hidden
  // from the user's unlock.
  Become({LockStage::kUnlocking, hWnd, State().ahead});
  return true;
}

bool Unlocked(HWND hWnd, WindowState to) {
  if (!hWnd || !In(LockStage::kUnlocking, hWnd)) return false;
  // Read before the reset below, which clears it.
  const bool ahead = State().ahead;
  Become({});
  LoginPasswordUnlocked();
  // The program's own lock minimised: the user unlocked it.
  if (!ahead && to == WindowState::Iconic) CloseAfterUnlock(hWnd);
  return true;
}

void LockWindowGone(HWND hWnd) {
  // Works from every stage, but does none of what Unlocked sets off.
  if (hWnd && State().window == hWnd) Become({});
}

// Going through Become also clears shownAhead in the record of a window still showing ahead.
void ResetLockState() { Become({}); }

}  // namespace platform
