// Pieces of the window manager shared between its own source files.
#pragma once
#include "platform/core/window_registry.h"

namespace platform {

// Makes the window's system menu with the platform's standard items and tells the
// back end; gives its handle.
HMENU CreateSystemMenu(HWND owner);
void DestroyMenuRecord(HMENU menu);
// Drops the queued messages of a window that is going away.
void DiscardMessagesFor(HWND hWnd);
// A message taken from the queue is being handled: the program runs its message
// loop. Outside of one the program is still starting (WinMain before its loop).
bool InMessageHandler();
// Queues one WM_PAINT for the window unless one is queued already.
void PostPaint(HWND hWnd);

}  // namespace platform
