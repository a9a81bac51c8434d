// The lock of a program started locked, taken ahead of the rest of its start (the
// program then reads its settings, shows an icon, may ask with a message box and
// compute its frames): the program asks for it first thing (LockAtStart in
// user.h), the input is held at once, and its first lock window covers the
// screen as soon as it exists, whatever state the program gives it meanwhile. The
// program's own restore then finds it locked; should its message loop start
// without one, the early lock ends and the window takes the state the program
// gave it.
//
// Where the input cannot be had at once (a keeper that left the decision to the
// program, having doubted its settings; another client's grab; a session without
// grabs), nothing covers yet: the lock stays at the icon, its first lock window
// noted, and the program's own restore locks as any restore does, after its
// settings are read. A start that shows a box first (the first start's, before
// its frames are computed) is decided before the box: a reason to refuse (the
// lock's policy, input that still cannot be had) ends the start there with the
// reason on stderr and exit code 1, before anything covered the screen; otherwise
// the lock is taken there and the box shows over it. A lock shown ahead is held
// to the same reasons at that box.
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
// The start is about to show a box: a lock that would be refused ends the start
// now; one still wanted is taken now.
void DecideEarlyLock();
// As in a fresh process.
void ForgetEarlyLock();

}  // namespace platform
