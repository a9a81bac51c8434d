// The program's own calls beyond the platform's API: what a screen lock on this
// desktop needs that the platform never had. user.h, gdi.h, kernel.h and the
// others hold the platform's calls as it has them.
#pragma once
#include "platform/types.h"

// The path separator of file names.
inline constexpr char PATH_SEPARATOR = '/';

// A program that starts locked says so first thing: the input is held at once,
// before the rest of its start, and its first lock window covers the screen as
// soon as it exists. Its own restore then finds it locked; a message loop that
// starts without one gives the input back. When the input cannot be had at once,
// the lock is taken by the program's own restore, or before the first box its
// start shows (the box then shows over the lock). A lock that would be refused
// there (a reason of SetLockRefusal's, input that still cannot be had) ends the
// start before the box shows: the reason on stderr, exit code 1.
void LockAtStart();

// Restoring a lock window (a topmost popup over the whole desktop) while a reason
// stands tells that reason (a box, or stderr and exit code 1 before the message
// loop runs) and leaves the window as it is. The layer's own reason: the profile
// could not be read (its values may be stand-ins). The program's own reason (a
// stored password the lock cannot take): a code page 932 text, or
// MAKEINTRESOURCE of one in its string table, which stderr then gets in the
// terminal's language; null clears it.
void SetLockRefusal(LPCSTR message);

// What a lock can receive of a text (one WM_CHAR per code page 932 byte).
#define TEXT_TYPEABLE 0
#define TEXT_NOT_CP932 1    // not code page 932 text, or text that reads as UTF-8
#define TEXT_UNTYPEABLE 2   // a character that no key types at the lock
UINT CheckTypeableText(LPCSTR text);

// The password the lock window unlocks on, as the program holds it now (code page
// 932; empty or null: none), each time the program reads or changes it. With the
// login password (--login-password) an accepted login password is handed to the
// lock window as that password and a Return, and an empty one means no password
// at all; without it, a start locked without one says on stderr that Return alone
// unlocks. The keeper, which holds the lock for the program, unlocks on it should
// the program stop while locked. Kept in the layer's memory and the keeper's
// alone, wiped when replaced and at the end.
void SetLockPassword(LPCSTR password);

// An edit control holding a secret (a password): its text is never offered to
// another program, neither through the clipboard nor the primary selection nor a
// drag. Gives the previous setting; FALSE for a window that is no edit.
BOOL SetEditSecret(HWND hWnd, BOOL secret);

// What GetWindowText gives for a character the user typed into an edit that code
// page 932 cannot hold: a byte that no code page 932 text holds.
#define CHAR_UNMAPPABLE 0xFF
