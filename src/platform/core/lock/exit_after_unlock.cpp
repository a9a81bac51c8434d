/*
 * Posts WM_CLOSE to a lock window that goes straight from restored to minimised while the option
 * is on; posted, not sent, so it is not handled inside the state change.
 */
#include "platform/core/lock/exit_after_unlock.h"

#include "platform/core/user/window_registry.h"
#include "platform/user.h"

namespace platform {
namespace {
bool g_exitAfterUnlock = false;
}  // namespace

void SetExitAfterUnlock(bool on) { g_exitAfterUnlock = on; }

void WindowStateChanged(HWND hWnd, WindowState from, WindowState to) {
  if (!g_exitAfterUnlock || from != WindowState::Restored || to != WindowState::Iconic) return;
  const WindowRecord* rec = FindWindowRecord(hWnd);
  if (rec && rec->lock) PostMessage(hWnd, WM_CLOSE, 0, 0);
}

}  // namespace platform
