/*
 * Keeps one state that goes from idle to held to shown and back, so that the first lock window
 * covers the screen before the program restores it. LockAtStart takes the input,
 * EarlyLockWindowCreated uses it for a window, and a takeover, a refusal or the start of the
 * message loop ends the lock.
 */
#include "platform/core/lock/early_lock.h"

#include "platform/core/backend.h"
#include "platform/core/lock/sleep_lock.h"
#include "platform/core/user/presentation.h"
#include "platform/user.h"

namespace platform {
namespace {

enum class Stage { kIdle, kHeld, kShown };

struct EarlyLock {
  Stage stage = Stage::kIdle;
  HWND window = nullptr;  // while shown
};

EarlyLock& State() {
  static EarlyLock lock;
  return lock;
}

// Back to idle; the window shown, if it still is, is the program's again.
void Leave() {
  if (WindowRecord* rec = State().stage == Stage::kShown ? FindWindowRecord(State().window) : nullptr)
    rec->shownAhead = false;
  State() = {};
}

}  // namespace

void EarlyLockWindowCreated(HWND hWnd, WindowRecord& rec) {
  EarlyLock& s = State();
  if (s.stage != Stage::kHeld || !rec.lock) return;
  s = {Stage::kShown, hWnd};
  rec.shownAhead = true;
  AnnounceSurface(hWnd, rec, true);
  // The back end's lock keeps the input it held from here on.
  if (ShowState(hWnd, rec, WindowState::Restored) == LockFailure::None) {
    ReleaseSleepLock();  // locked now
    return;
  }
  // Refused: the state goes idle first, then the input is given back, and the surface stays only
  // if the window's own state needs one.
  Leave();
  CurrentBackend().holdInputAhead(false);
  AnnounceSurface(hWnd, rec, NeedsSurface(rec, rec.state));
}

bool EarlyLockShows(HWND hWnd) { return State().stage == Stage::kShown && State().window == hWnd; }

void EarlyLockTakenOver(HWND hWnd) {
  if (EarlyLockShows(hWnd)) Leave();
}

void EndEarlyLock(HWND hWnd, WindowRecord& rec) {
  if (!EarlyLockShows(hWnd)) return;
  // Clears shownAhead first, so that the calls below treat the window as an ordinary one.
  Leave();
  ShowState(hWnd, rec, rec.state);
  if (!NeedsSurface(rec, rec.state)) AnnounceSurface(hWnd, rec, false);
}

void SettleEarlyLock() {
  EarlyLock& s = State();
  if (s.stage == Stage::kHeld) {
    s = {};
    CurrentBackend().holdInputAhead(false);
  } else if (s.stage == Stage::kShown) {
    if (WindowRecord* rec = FindWindowRecord(s.window)) EndEarlyLock(s.window, *rec);
    // Matters when the window's record is gone and EndEarlyLock could not run.
    s = {};
  }
}

}  // namespace platform

void LockAtStart() {
  platform::EarlyLock& s = platform::State();
  if (s.stage == platform::Stage::kIdle && platform::CurrentBackend().holdInputAhead(true)) s.stage = platform::Stage::kHeld;
}
