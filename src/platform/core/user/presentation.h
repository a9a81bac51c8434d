// What the display shows of each window. Who shows a window is the back end for a
// top-level window, the dialog's view for a dialog and the control's view for a
// control: the Show* calls tell the right one. The one rule for what was drawn:
// every window's dirty box goes to the back end, and all of it is on the display
// when PresentPending returns (ReleaseDC, the message loops before they wait, and
// UpdateWindow call it, and the kernel's Sleep before it waits, once the window
// manager has told it to).
#pragma once
#include "platform/core/user/window_registry.h"

namespace platform {

void PresentPending();

// Marks a box of the window's surface as drawn; clipped to the surface.
void MarkDirty(HWND hWnd, const RECT& box);

// Moves or resizes the window; the surface follows, keeping what fits, and the back
// end is told.
void SetWindowRect(HWND hWnd, const RECT& rect);

// A window without background is refilled from the desktop whenever it is restored,
// so it needs pixels only while it shows (or has a background to keep).
bool NeedsSurface(const WindowRecord& rec, WindowState state);
// Gives the window pixels or takes them away, and tells whoever shows it.
void AnnounceSurface(HWND hWnd, WindowRecord& rec, bool present);

void ShowSurface(HWND hWnd, const WindowRecord& rec);
LockFailure ShowState(HWND hWnd, WindowRecord& rec, WindowState state);
void ShowTitle(HWND hWnd, const WindowRecord& rec);
// The window was enabled or disabled.
void ShowEnabled(HWND hWnd, bool enabled);

}  // namespace platform
