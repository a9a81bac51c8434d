// The core's side of window classes and the life of windows (user.h has the
// program's calls: RegisterClass, CreateWindowEx, DestroyWindow, ShowWindow).
#pragma once

namespace platform {

// Every window's record goes, without a message to its procedure or a word to the
// back end, and every class is unregistered: the state of a fresh process.
void ForgetWindowsAndClasses();

}  // namespace platform
