// Pieces of the window manager shared between its own source files.
#pragma once
#include <vector>

#include "platform/core/window_registry.h"

namespace platform {

std::vector<MenuItem> StandardSystemMenu();
// Drops the queued messages of a window that is going away.
void DiscardMessagesFor(HWND hWnd);
// Queues one WM_PAINT for the window unless one is queued already.
void PostPaint(HWND hWnd);

}  // namespace platform
