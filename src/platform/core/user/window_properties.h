// What a program reads and sets of a window beyond its life (user.h has the calls).
#pragma once
#include <string>

#include "platform/user.h"

namespace platform {

// The bounded copy of WM_GETTEXT: at most max - 1 bytes, never half a double-byte
// character, and a NUL; gives the bytes copied.
LRESULT CopyText(const std::string& text, WPARAM max, LPARAM buffer);

}  // namespace platform
