#include "platform/core/lock/early_lock.h"

#include "platform/core/backend.h"
#include "platform/core/lock/sleep_lock.h"
#include "platform/core/user/window_internal.h"
#include "platform/core/user/window_registry.h"

namespace platform {
namespace {

// The lock ahead of the program (early_lock.h): the input held for a lock window
// not made yet, and whether anything of it is still to settle.
bool g_inputAhead = false;
bool g_aheadPending = false;

}  // namespace

// The program's first lock window covers the screen as soon as it exists when the
// input is held for it.
void ShowAhead(HWND hWnd, WindowRecord& rec) {
  if (!g_inputAhead || !rec.lock) return;
  g_inputAhead = false;
  rec.ahead = true;
  AnnounceSurface(hWnd, rec, true);
  if (CurrentBackend().setWindowState(hWnd, WindowState::Restored) == LockFailure::None) {
    ReleaseSleepLock();  // locked now
    return;
  }
  rec.ahead = false;
  AnnounceSurface(hWnd, rec, NeedsSurface(rec, rec.state));
}

// An early lock ends: the window shows as the program left it.
void EndAhead(HWND hWnd, WindowRecord& rec) {
  rec.ahead = false;
  CurrentBackend().setWindowState(hWnd, rec.state);
  if (!NeedsSurface(rec, rec.state)) AnnounceSurface(hWnd, rec, false);
}

void SetInputHeldAhead(bool held) {
  g_inputAhead = held;
  g_aheadPending = held;
}

void SettleLockAhead() {
  if (!g_aheadPending) return;
  g_aheadPending = false;
  if (g_inputAhead) {
    g_inputAhead = false;
    CurrentBackend().holdInputAhead(false);
  }
  for (HWND h : AllWindows())
    if (WindowRecord* rec = FindWindowRecord(h); rec && rec->ahead && rec->state != WindowState::Restored)
      EndAhead(h, *rec);
}
bool HasProgramOption(const char* cmdLine, char letter) {
  const char upper = static_cast<char>(letter - 'a' + 'A');
  for (const char* p = cmdLine; p && *p; ++p) {
    if (*p != '-' && *p != '/') continue;
    ++p;  // the letter after the prefix, whatever it is, is not a prefix itself
    if (*p == letter || *p == upper) return true;
    if (!*p) break;
  }
  return false;
}

bool StartsLocked(const char* cmdLine) { return HasProgramOption(cmdLine, 'o'); }

void LockAhead() { SetInputHeldAhead(CurrentBackend().holdInputAhead(true)); }

}  // namespace platform
