#include "platform/core/lock/refusal.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/kernel/codepage.h"
#include "platform/core/kernel/terminal.h"
#include "platform/core/lock/lock_state.h"
#include "platform/core/lock/sleep_lock.h"
#include "platform/core/user/message_queue.h"
#include "platform/core/user/window_registry.h"
#include "platform/resource.h"

namespace platform {

void RefuseLock(HWND hWnd, const std::string& reason, const std::string& forTerminal, UINT icon) {
  LockRefused(hWnd);
  ReleaseSleepLock();  // before the box, which waits for a person
  if (!InMessageHandler()) {
    // Nobody may be there to answer a box, and the program must not sit there
    // unlocked: the caller of the start learns why from stderr and the exit code.
    std::fprintf(stderr, "%s\n", Cp932ToUtf8(forTerminal).c_str());
    std::fflush(stderr);
    PostQuitMessage(1);
    return;
  }
  // The program's title; a program that names none gets the window's.
  char caption[128];
  if (LoadString(nullptr, IDS_PROGRAM_TITLE, caption, sizeof caption) == 0) {
    const WindowRecord* rec = FindWindowRecord(hWnd);
    std::snprintf(caption, sizeof caption, "%s", rec ? rec->title.c_str() : "");
  }
  MessageBox(hWnd, reason.c_str(), caption, MB_OK | icon);
}

void EndRefusedStart() {
  // The toolkit's and the sound's threads may run: no exit handler of theirs.
  std::fflush(nullptr);
  std::_Exit(1);
}

void ReportLockFailure(HWND hWnd, LockFailure failure) {
  UINT id;
  switch (failure) {
    case LockFailure::KeyboardBusy: id = IDS_LOCK_KEYBOARD_BUSY; break;
    case LockFailure::PointerBusy: id = IDS_LOCK_POINTER_BUSY; break;
    case LockFailure::Unsupported: id = IDS_LOCK_UNSUPPORTED; break;
    default: id = IDS_LOCK_REFUSED; break;
  }
  char text[256];
  LoadString(nullptr, id, text, sizeof text);
  RefuseLock(hWnd, text, TerminalText(id), MB_ICONEXCLAMATION);
}

}  // namespace platform
