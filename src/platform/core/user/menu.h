// The window manager's side of the system menus (user.h has the program's calls).
#pragma once
#include "platform/core/user/window_registry.h"

namespace platform {

// Makes the window's system menu with the platform's standard items and tells the
// back end; gives its handle.
HMENU CreateSystemMenu(HWND owner);
void DestroyMenuRecord(HMENU menu);
// Null for a handle that is not a live menu.
MenuRecord* FindMenuRecord(HMENU menu);

}  // namespace platform
