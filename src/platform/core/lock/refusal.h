// The one path of a lock that does not happen, whatever the reason (the lock
// policy, the keyboard or pointer held by another client, a session that cannot
// hold a lock): the user at the screen is told in a box; a lock asked for before
// the program's message loop runs (the start with -o, perhaps with nobody at the
// screen) puts the reason on stderr and ends the program with exit code 1.
#pragma once
#include <string>

#include "platform/core/backend.h"
#include "platform/types.h"

namespace platform {

// The lock window hWnd stays unlocked because of `reason` (code page 932); a box
// shows it with `icon` (MB_ICONHAND for a rule of the lock, MB_ICONEXCLAMATION for
// input or a session it could not have), stderr `forTerminal`, the same reason in
// the terminal's language (platform/core/kernel/terminal.h). The lock is refused
// from then on (lock_state.h) until its caller ends it, once told; an auto-lock
// tool's sleep lock is given back first: no lock comes.
void RefuseLock(HWND hWnd, const std::string& reason, const std::string& forTerminal, UINT icon);

// The back end could not take the lock: its reason in the program's language.
void ReportLockFailure(HWND hWnd, LockFailure failure);

// A start whose lock was refused before anything of it showed ends here, with
// exit code 1: nothing of the start (a box that waits for a person, the frames'
// long computation) comes after. Call once its lock has let everything go.
[[noreturn]] void EndRefusedStart();

}  // namespace platform
