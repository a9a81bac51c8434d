// The lock's second password (--login-password): the account's login password,
// checked through PAM by a helper process (platform/login/login_check.h) while the
// lock goes on playing. The lock window keeps its own rule for its own password;
// this stands between the keys typed on a locked lock window and that window:
//  - it keeps its own copy of what was typed since the last Return;
//  - a Return goes on to the window only when the window's own password is set
//    (then it unlocks with it or only empties the window's typed text), so that
//    an empty password of the program means none: a Return alone never unlocks;
//  - a Return that does not unlock sends the text before it to the helper; keys
//    typed meanwhile are kept for the next Return;
//  - once the helper accepts, the window gets what its own rule unlocks on (its
//    password and a Return); the messages PAM gives show on the lock until the
//    next key. Every copy of the typed text is wiped after each attempt.
#pragma once
#include <string_view>

#include "platform/core/backend.h"
#include "platform/types.h"

namespace platform {

// Turns it on for the run. Where PAM or the program's service cannot be had,
// every lock is refused with the reason (lock/policy.h).
void UseLoginPassword();
bool LoginPasswordOn();

// For tests: off again, nothing kept; the helper's path read anew.
void ResetLoginPassword();

// The bytes typed on a window (events::Typed): true when this took them (the
// window is a lock, locked, with the option on); it posts what the window gets.
bool LoginPasswordTakes(HWND hWnd, std::string_view cp932);

// The helper's descriptor is readable (events::DescriptorReadable).
void LoginCheckReadable(int fd);

// The lock's report of an unlock (lock_state.h): the attempt under way ends, and
// every copy of what was typed.
void LoginPasswordUnlocked();

}  // namespace platform
