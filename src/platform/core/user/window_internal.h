// Pieces of the window manager shared between its own source files.
#pragma once
#include "platform/core/user/window_registry.h"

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
// Takes the next message, WM_QUIT once it was asked for, without waiting; false
// when there is none.
bool TakeMessage(MSG* msg);
bool HasQuit();

// Queues one WM_PAINT for the window unless one is queued already.
void PostPaint(HWND hWnd);

// The default handling of WM_SETTEXT (the title, told to the back end) and the
// bounded copy of WM_GETTEXT (at most max - 1 bytes, never half a double-byte
// character, and a NUL; gives the bytes copied).
LRESULT SetTitle(HWND hWnd, LPCSTR text);
LRESULT CopyText(const std::string& text, WPARAM max, LPARAM buffer);

// A window was enabled or disabled: a control's view or the back end is told.
void WindowEnabledChanged(HWND hWnd, bool enabled);

// Whether input for the window is taken: it and its dialog are enabled.
bool TakesInput(HWND hWnd);

// A window without background is refilled from the desktop whenever it is restored,
// so it needs pixels only while it shows (or has a background to keep).
bool NeedsSurface(const WindowRecord& rec, WindowState state);
// Gives the window pixels or takes them away, and tells the back end.
void AnnounceSurface(HWND hWnd, WindowRecord& rec, bool present);

}  // namespace platform
