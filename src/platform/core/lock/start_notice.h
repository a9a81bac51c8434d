// A lock without a password opens at a single Return. The lock keeps that rule;
// a start locked says it on stderr, since whoever set up an auto-lock may never
// see the reminder that a lock from the menu shows first.
#pragma once
#include "platform/core/backend.h"
#include "platform/types.h"

namespace platform {

// The lock's password as the program gives it (SetLockPassword): only whether
// there is one is kept.
void NoteLockPassword(LPCSTR password);

// The lock's report of the program's own lock (lock_state.h: held, or taken over
// from the early lock). One before the message loop runs (a start locked), while
// the program has given no password, prints the notice in the terminal's
// language, once a run.
void NoteLockWithoutPassword(HWND hWnd);

// For tests: no password told yet, and no notice printed.
void ResetLockPassword();

}  // namespace platform
