// The lock of a program started locked, taken ahead of the rest of its start (the
// program then reads its settings, shows an icon, may ask with a message box and
// compute its frames): the program asks for it first thing (LockAtStart in
// user.h), the input is held at once, and its first lock window covers the
// screen as soon as it exists, whatever state the program gives it meanwhile. The
// program's own restore then finds it locked; should its message loop start
// without one, the early lock ends and the window takes the state the program
// gave it.
//
// Its stages are the lock's (lock_state.h), shown ahead:
//   icon --LockAtStart, input had--> locking --first lock window made--> locked
//   locking --message loop starts--> icon (the input is given back)
//   locked --the program restores the window--> locked, the program's own
//   locked --the program hides the window--> unlocking
//   locked --a refusal, or the message loop starts not restored--> icon (the
//     window as the program left it)
// While it shows, the window's record says so (shownAhead): what was drawn into it
// goes to the display whatever its state.
#pragma once
#include "platform/core/user/window_registry.h"

namespace platform {

// A window was made: the first lock window covers the screen at once while the
// input is held for it.
void EarlyLockWindowCreated(HWND hWnd, WindowRecord& rec);
// Whether the window shows as the early lock (on the screen, whatever its state).
bool EarlyLockShows(HWND hWnd);
// The program takes the window over (next: a restore or a hide): restored, the
// lock is the program's own from now on; hidden, it is being undone, and the
// caller shows the window as asked and reports the unlock.
void EarlyLockTakenOver(HWND hWnd, WindowState next);
// The early lock ends and the window shows as the program left it (a refused
// lock, or the message loop's start).
void EndEarlyLock(HWND hWnd, WindowRecord& rec);
// The program's message loop runs: whatever of the early lock is left ends.
void SettleEarlyLock();

}  // namespace platform
