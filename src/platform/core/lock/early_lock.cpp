#include "platform/core/lock/early_lock.h"

#include "platform/core/backend.h"
#include "platform/core/lock/lock_state.h"
#include "platform/core/user/presentation.h"
#include "platform/user.h"

namespace platform {

void EarlyLockWindowCreated(HWND hWnd, WindowRecord& rec) {
  if (!rec.lock || !LockWindowMade(hWnd)) return;  // the first lock window while the input is held
  AnnounceSurface(hWnd, rec, true);
  // The back end's lock keeps the input it held from here on.
  if (ShowState(hWnd, rec, WindowState::Restored) == LockFailure::None) {
    LockHeld(hWnd);  // locked now
    return;
  }
  LockEnded();
  CurrentBackend().holdInputAhead(false);
  AnnounceSurface(hWnd, rec, NeedsSurface(rec, rec.state));
}

bool EarlyLockShows(HWND hWnd) { return LockShownAhead(hWnd); }

void EarlyLockTakenOver(HWND hWnd, WindowState next) {
  if (!LockShownAhead(hWnd)) return;
  if (next == WindowState::Restored) {
    LockTakenOver(hWnd);
  } else {
    BeginUnlock(hWnd);  // hidden: the caller lets the lock go and reports Unlocked
  }
}

void EndEarlyLock(HWND hWnd, WindowRecord& rec) {
  if (!LockShownAhead(hWnd)) return;
  LockEnded();
  ShowState(hWnd, rec, rec.state);
  if (!NeedsSurface(rec, rec.state)) AnnounceSurface(hWnd, rec, false);
}

void SettleEarlyLock() {
  if (LockHeldAhead()) {
    LockEnded();
    CurrentBackend().holdInputAhead(false);
  } else if (const HWND shown = LockWindow(); LockShownAhead(shown)) {
    if (WindowRecord* rec = FindWindowRecord(shown)) {
      EndEarlyLock(shown, *rec);
    } else {
      LockEnded();
    }
  }
}

}  // namespace platform

void LockAtStart() {
  if (platform::CurrentLockStage() == platform::LockStage::kIcon && platform::CurrentBackend().holdInputAhead(true))
    platform::HoldAhead();
}
