// The lock's one state, for the run's lock window: every rule of the lock asks
// here whether the screen is locked, and the window's life reports here what it
// did, instead of each keeping flags of its own. The moves, and who makes them:
//
//   icon      --HoldAhead: LockAtStart, the input held------------------> locking (ahead)
//   icon      --BeginLock: ShowWindow restores a lock window-------------> locking
//   locking (ahead, no window yet) --LockWindowMade: the first lock window--> locking (ahead)
//   locking   --LockHeld: the back end holds the input and covers--------> locked
//   locked (ahead) --LockTakenOver: the program restores the window------> locked
//   locking, locked (ahead) --LockRefused: RefuseLock, before it tells why--> refused
//   locking, locked (ahead), refused --LockEnded: the refusal told, or the
//             early lock ends; the window as the program left it---------> icon
//   locked    --BeginUnlock: ShowWindow minimises or hides the window----> unlocking
//   unlocking --Unlocked: the back end has let go------------------------> icon
//   any       --LockWindowGone: DestroyWindow of the lock window----------> icon
//
// A lock shown ahead (the early lock of a start locked) covers the screen before
// the program restores the window, whatever state the program gives it meanwhile;
// the window's record says so (shownAhead) for the presentation, which sits below
// this and reads the record. A move that its stage does not allow changes nothing.
//
// What the moves set off: locked gives an auto-lock tool's sleep lock back (a
// refusal does so itself, refusal.h); the program's own lock (held, or taken over) without a password says so on
// stderr at the start; an unlock ends the login password's attempts and, minimised,
// --exit-after-unlock's close.
#pragma once
#include "platform/core/user/window_registry.h"

namespace platform {

enum class LockStage { kIcon, kLocking, kLocked, kRefused, kUnlocking };

LockStage CurrentLockStage();
// The window of the lock under way (null in icon, and while the early lock has
// no window yet).
HWND LockWindow();
// The lock window hWnd covers the screen and takes the lock's input: locked or
// unlocking, or refused while it still shows ahead.
bool LockCovers(HWND hWnd);
// hWnd shows as the early lock, ahead of the program's own restore.
bool LockShownAhead(HWND hWnd);
// The early lock holds the input, its window not made yet.
bool LockHeldAhead();

bool HoldAhead();
bool BeginLock(HWND hWnd);
bool LockWindowMade(HWND hWnd);
bool LockHeld(HWND hWnd);
bool LockTakenOver(HWND hWnd);
bool LockRefused(HWND hWnd);
bool LockEnded();
bool BeginUnlock(HWND hWnd);
// to: the state the window was given (minimised or hidden).
bool Unlocked(HWND hWnd, WindowState to);
void LockWindowGone(HWND hWnd);

// For tests: icon, nothing shown ahead.
void ResetLockState();

}  // namespace platform
