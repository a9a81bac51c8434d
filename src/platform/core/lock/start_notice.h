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

// ShowWindow's report of a state change. A lock window restored before the
// message loop runs (a start locked), while the program has given no password,
// prints the notice in the terminal's language, once a run.
void NoteLockWithoutPassword(HWND hWnd, WindowState from, WindowState to);

// For tests: no password told yet, and no notice printed.
void ResetLockPassword();

}  // namespace platform
