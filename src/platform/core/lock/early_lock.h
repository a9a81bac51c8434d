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
// grabs), nothing covers yet: the program's own restore locks as any restore does,
// after its settings are read. A start that shows a box first (the first start's,
// before its frames are computed) is decided before the box: a reason to refuse
// (the lock's policy, input that still cannot be had) ends the start there with
// the reason on stderr and exit code 1, before anything covered the screen;
// otherwise the lock is taken there and the box shows over it. A lock shown ahead
// is held to the same reasons at that box.
//
// One small state machine, owned here alone:
//   idle --LockAtStart, input had--> held --first lock window made--> shown
//   idle --LockAtStart, input not had--> wanted (the first lock window noted)
//   wanted --a box of the start, no reason, the lock taken--> shown
//   any --a box of the start, a reason (or wanted, the lock not taken)--> the start ends
//   held or wanted --message loop starts--> idle (input held is given back)
//   shown --the program restores or hides the window, or a refusal--> idle
//   shown --message loop starts, not restored--> idle (the window as the program left it)
// While shown, the window's record says so (shownAhead): what was drawn into it
// goes to the display whatever its state.
#pragma once
#include "platform/core/user/window_registry.h"

namespace platform {

// A window was made: the first lock window covers the screen at once while the
// input is held for it.
void EarlyLockWindowCreated(HWND hWnd, WindowRecord& rec);
// Whether the window shows as the early lock (on the screen, whatever its state).
bool EarlyLockShows(HWND hWnd);
// The program takes the window over (a restore or a hide): the early lock ends
// without touching the window, which the caller now shows as asked.
void EarlyLockTakenOver(HWND hWnd);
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
