#include "platform/core/lock/early_lock.h"

#include "platform/core/backend.h"
#include "platform/core/lock/lock_state.h"
#include "platform/core/lock/policy.h"
#include "platform/core/lock/refusal.h"
#include "platform/core/user/presentation.h"
#include "platform/user.h"

namespace platform {
namespace {

// A start locked whose input could not be had at once: nothing is locked yet (the
// lock is at the icon); its first lock window is noted, to be locked by the
// program's own restore or just before the start's first box.
struct Wanted {
  bool on = false;
  HWND window = nullptr;
};

Wanted& Want() {
  static Wanted wanted;
  return wanted;
}

// The window, locking ahead, covers the screen now, whatever state the program
// gives it.
LockFailure ShowAhead(HWND hWnd, WindowRecord& rec) {
  AnnounceSurface(hWnd, rec, true);
  const LockFailure failure = ShowState(hWnd, rec, WindowState::Restored);
  if (failure == LockFailure::None) {
    LockHeld(hWnd);  // locked now
    return failure;
  }
  LockEnded();
  AnnounceSurface(hWnd, rec, NeedsSurface(rec, rec.state));
  return failure;
}

}  // namespace

void EarlyLockWindowCreated(HWND hWnd, WindowRecord& rec) {
  if (!rec.lock) return;
  if (Want().on) {
    if (!Want().window) Want().window = hWnd;
    return;
  }
  if (!LockWindowMade(hWnd)) return;  // the first lock window while the input is held
  // The back end's lock keeps the input it held from here on.
  if (ShowAhead(hWnd, rec) != LockFailure::None) CurrentBackend().holdInputAhead(false);
}

bool EarlyLockShows(HWND hWnd) { return LockShownAhead(hWnd); }

void EarlyLockTakenOver(HWND hWnd, WindowState next) {
  if (Want().on && Want().window == hWnd) Want() = {};  // its restore locks as any restore does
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

void DecideEarlyLock() {
  const Wanted wanted = Want();
  const HWND hWnd = wanted.on ? wanted.window : LockWindow();
  const bool shown = LockShownAhead(hWnd);
  if (!wanted.on && !shown && !LockHeldAhead()) return;
  WindowRecord* rec = hWnd ? FindWindowRecord(hWnd) : nullptr;
  if (const std::optional<std::string> reason = LockRefusal()) {
    // Nothing of the lock stays: no cover, no icon, the input given back.
    if (shown && rec) {
      LockEnded();
      ShowState(hWnd, *rec, WindowState::Hidden);
      AnnounceSurface(hWnd, *rec, false);
    } else if (LockHeldAhead()) {
      LockEnded();
      CurrentBackend().holdInputAhead(false);
    }
    Want() = {};
    RefuseLock(hWnd, *reason, LockRefusalForTerminal().value_or(*reason), MB_ICONHAND);
    EndRefusedStart();
  }
  if (!wanted.on || !rec) return;
  Want() = {};
  HoldAhead();
  LockWindowMade(hWnd);
  const LockFailure failure = ShowAhead(hWnd, *rec);
  if (failure == LockFailure::None) return;
  ReportLockFailure(hWnd, failure);
  EndRefusedStart();
}

void ForgetEarlyLock() { Want() = {}; }

void SettleEarlyLock() {
  Want() = {};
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
  if (platform::CurrentLockStage() != platform::LockStage::kIcon || platform::Want().on) return;
  // Input that cannot be had now (a keeper that left the decision to the program,
  // another client's grab, a session without grabs) is asked for again by the
  // program's restore, or before its start shows a box.
  if (platform::CurrentBackend().holdInputAhead(true)) {
    platform::HoldAhead();
  } else {
    platform::Want().on = true;
  }
}
