#include "platform/core/lock/early_lock.h"

#include "platform/core/backend.h"
#include "platform/core/lock/policy.h"
#include "platform/core/lock/refusal.h"
#include "platform/core/lock/sleep_lock.h"
#include "platform/core/user/presentation.h"
#include "platform/user.h"

namespace platform {
namespace {

enum class Stage { kIdle, kWanted, kHeld, kShown };

struct EarlyLock {
  Stage stage = Stage::kIdle;
  HWND window = nullptr;  // the first lock window, once made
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

// The window covers the screen now, whatever state the program gives it.
LockFailure ShowAhead(HWND hWnd, WindowRecord& rec) {
  State().stage = Stage::kShown;
  State().window = hWnd;
  rec.shownAhead = true;
  AnnounceSurface(hWnd, rec, true);
  const LockFailure failure = ShowState(hWnd, rec, WindowState::Restored);
  if (failure == LockFailure::None) {
    ReleaseSleepLock();  // locked now
    return failure;
  }
  Leave();
  AnnounceSurface(hWnd, rec, NeedsSurface(rec, rec.state));
  return failure;
}

}  // namespace

void EarlyLockWindowCreated(HWND hWnd, WindowRecord& rec) {
  EarlyLock& s = State();
  if (!rec.lock || s.window) return;
  if (s.stage == Stage::kWanted) {
    s.window = hWnd;  // taken by the program's restore, or before the start's first box
    return;
  }
  if (s.stage != Stage::kHeld) return;
  // The back end's lock keeps the input it held from here on.
  if (ShowAhead(hWnd, rec) != LockFailure::None) CurrentBackend().holdInputAhead(false);
}

bool EarlyLockShows(HWND hWnd) { return State().stage == Stage::kShown && State().window == hWnd; }

void EarlyLockTakenOver(HWND hWnd) {
  const bool wanted = State().stage == Stage::kWanted && State().window == hWnd;
  if (EarlyLockShows(hWnd) || wanted) Leave();
}

void EndEarlyLock(HWND hWnd, WindowRecord& rec) {
  if (!EarlyLockShows(hWnd)) return;
  Leave();
  ShowState(hWnd, rec, rec.state);
  if (!NeedsSurface(rec, rec.state)) AnnounceSurface(hWnd, rec, false);
}

void DecideEarlyLock() {
  EarlyLock& s = State();
  if (s.stage == Stage::kIdle) return;
  const HWND hWnd = s.window;
  WindowRecord* rec = hWnd ? FindWindowRecord(hWnd) : nullptr;
  if (const std::optional<std::string> reason = LockRefusal()) {
    // Nothing of the lock stays: no cover, no icon, the input given back.
    if (s.stage == Stage::kShown && rec) {
      Leave();
      ShowState(hWnd, *rec, WindowState::Hidden);
      AnnounceSurface(hWnd, *rec, false);
    } else if (s.stage == Stage::kHeld) {
      CurrentBackend().holdInputAhead(false);
    }
    State() = {};
    RefuseLock(hWnd, *reason, LockRefusalForTerminal().value_or(*reason), MB_ICONHAND);
    EndRefusedStart();
  }
  if (s.stage != Stage::kWanted || !rec) return;
  const LockFailure failure = ShowAhead(hWnd, *rec);
  if (failure == LockFailure::None) return;
  State() = {};
  ReportLockFailure(hWnd, failure);
  EndRefusedStart();
}

void ForgetEarlyLock() { State() = {}; }

void SettleEarlyLock() {
  EarlyLock& s = State();
  if (s.stage == Stage::kHeld) {
    CurrentBackend().holdInputAhead(false);
  } else if (s.stage == Stage::kShown) {
    if (WindowRecord* rec = FindWindowRecord(s.window)) EndEarlyLock(s.window, *rec);
  }
  s = {};
}

}  // namespace platform

void LockAtStart() {
  platform::EarlyLock& s = platform::State();
  if (s.stage != platform::Stage::kIdle) return;
  // Input that cannot be had now (a keeper that left the decision to the program,
  // another client's grab, a session without grabs) is asked for again by the
  // program's restore, or before its start shows a box.
  s.stage = platform::CurrentBackend().holdInputAhead(true) ? platform::Stage::kHeld : platform::Stage::kWanted;
}
