// The core's side of the program's one message queue (user.h has the calls the
// program makes: PostMessage, SendMessage, DispatchMessage, PostQuitMessage).
#pragma once
#include "platform/user.h"

namespace platform {

// Takes the next message, WM_QUIT once it was asked for, without waiting; false
// when there is none.
bool TakeMessage(MSG* msg);
bool HasQuit();
// Drops the queued messages of a window that is going away.
void DiscardMessagesFor(HWND hWnd);
// Queues one WM_PAINT for the window unless one is queued already.
void PostPaint(HWND hWnd);
// A message taken from the queue is being handled: the program runs its message
// loop. Outside of one the program is still starting (WinMain before its loop).
bool InMessageHandler();
// Drops every queued message and a quit asked for.
void ClearQueue();

}  // namespace platform
