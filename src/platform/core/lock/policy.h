// When the screen must not be locked. A lock is only as good as the password it
// compares with: one read from a profile that could not be read, or one that no
// key can type, is no password, so such a lock would either open at a Return or
// never open. The core asks here before it restores a lock window.
#pragma once
#include <optional>
#include <string>

#include "platform/core/user/window_registry.h"

namespace platform {

// The layer's own reason: a read of the profile failed during this run
// (kernel/profile.h). Locks stay refused for the rest of the run: what the program
// read from it may be defaults standing in for the file's values. The first
// problem is the one told.

// The login password (--login-password) cannot be checked: `missing` (a
// file-system name) is not there, the helper or the PAM service's file. Latched
// for the run: the lock must not start without the password it promised.
void NoteLoginPasswordUnavailable(const std::string& missing);

// The program's own reason: a text (code page 932), or a string-table id (told in
// the reader's language); none clears it.
struct ProgramRefusal {
  std::string text;
  UINT id = 0;  // not 0: the text is the string table's
};
void SetProgramRefusal(std::optional<ProgramRefusal> reason);

// The first reason that stands, as its message (code page 932): the layer's first.
std::optional<std::string> LockRefusal();
// The same for the terminal (a refused start's stderr): the layer's own reasons in the
// terminal's language (platform/core/kernel/terminal.h), the program's as it gave them.
std::optional<std::string> LockRefusalForTerminal();

// Asked before a window is restored: false for a lock that must not happen now,
// once the reason has been told (refusal.h).
bool MayRestore(HWND hWnd);

// For tests: the program's reason forgotten (the profile's is the kernel's).
void ResetLockPolicy();

}  // namespace platform
