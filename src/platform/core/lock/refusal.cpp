#include "platform/core/lock/refusal.h"

#include <cstdio>
#include <string>

#include "platform/core/kernel/codepage.h"
#include "platform/core/kernel/terminal.h"
#include "platform/core/lock/sleep_lock.h"
#include "platform/core/user/window_internal.h"
#include "platform/core/user/window_registry.h"
#include "platform/resource.h"

namespace platform {
namespace {

// A lock asked for outside of every message handler comes from the program's
// start (-o), perhaps with nobody at the screen: the reason goes to stderr, not
// into a box that waits for a person, and the program ends with exit code 1
// instead of sitting there unlocked.
void RefuseStartLocked(UINT id) {
  std::fprintf(stderr, "%s\n", Cp932ToUtf8(TerminalText(id)).c_str());
  PostQuitMessage(1);
}

}  // namespace

// The user is told, in the program's language, why the screen stayed unlocked.
void ReportLockFailure(HWND hWnd, LockFailure failure) {
  ReleaseSleepLock();  // no lock comes: the machine need not wait (nor for the box)
  UINT id;
  switch (failure) {
    case LockFailure::KeyboardBusy: id = IDS_LOCK_KEYBOARD_BUSY; break;
    case LockFailure::PointerBusy: id = IDS_LOCK_POINTER_BUSY; break;
    case LockFailure::Unsupported: id = IDS_LOCK_UNSUPPORTED; break;
    default: id = IDS_LOCK_REFUSED; break;
  }
  if (!InMessageHandler()) {
    RefuseStartLocked(id);
    return;
  }
  char text[256];
  LoadString(nullptr, id, text, sizeof text);
  const WindowRecord* rec = FindWindowRecord(hWnd);
  const std::string caption = rec ? rec->title : std::string();
  MessageBox(hWnd, text, caption.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace platform
