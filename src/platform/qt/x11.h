// The X calls that Qt does not offer with a status: grabs, stacking, focus and
// round trips, on Qt's own xcb connection. Every X error met here is logged, never
// fatal.
#pragma once
#include <xcb/xcb.h>

#include <chrono>

namespace platform::qt::x11 {

// Null when the application does not run on xcb (e.g. the offscreen platform).
xcb_connection_t* Connection();
xcb_window_t Root();

// Everything sent so far has been handled by the X server when this returns.
void RoundTrip();

enum class GrabOutcome { Taken, KeyboardBusy, PointerBusy, Refused };

// Takes the keyboard and pointer grabs on the root window (owner events on, so our
// own windows still get their input). Another client's grab makes the tries fail:
// they are repeated until patience runs out. On failure nothing stays grabbed.
GrabOutcome GrabInput(std::chrono::milliseconds patience);
void UngrabInput();

void Raise(xcb_window_t window);
void Focus(xcb_window_t window);
// Clears the root window and asks it to repaint.
void ExposeRoot();

// The window was created by this client (its id lies in our resource range).
bool IsOwnWindow(xcb_window_t window);

// Asks task bars and pagers to leave an unmapped window out (_NET_WM_STATE
// SKIP_TASKBAR and SKIP_PAGER); Qt keeps these states when it maps the window.
void SkipTaskbarAndPager(xcb_window_t window);

// Adds SubstructureNotify to what we select on the root, so that the mapping and
// restacking of every top-level window is reported.
void WatchRootSubstructure();

}  // namespace platform::qt::x11
