// The hold an auto-lock tool keeps on the machine's sleep while the screen is
// being locked (xss-lock --transfer-sleep-lock): a file descriptor handed over in
// XSS_SLEEP_LOCK_FD, which the machine waits for to close before it suspends.
// It is closed exactly once: as soon as a lock holds the input and covers every
// screen, or when a lock is refused (the tool must not wait for one that will not
// come); until then no program started from here inherits it.
#pragma once

namespace platform {

// Takes the descriptor from the environment (and the variable out of it, which
// names nothing for a program started from here): closed on exec from now on.
void TakeSleepLock();

// The screen is locked, or the lock was refused: the machine may sleep.
void ReleaseSleepLock();

}  // namespace platform
