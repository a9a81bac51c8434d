// The X calls that Qt does not offer with a status: grabs, stacking, focus, the
// Composite overlay and round trips, on Qt's own xcb connection. Every X error met
// here is logged, never fatal. The requests that mend the lock's stacking and
// place are sent at once and not waited for: their errors come back as events.
#pragma once
#include <xcb/xcb.h>

#include <QRect>

#include <chrono>
#include <vector>

namespace platform::qt::x11 {

// Null when the application does not run on xcb (e.g. the offscreen platform).
xcb_connection_t* Connection();
// The name of the display Qt's connection opened, or null.
const char* DisplayName();
// The root of the default screen (the one the display name chose), where the
// program's windows are.
xcb_window_t Root();
// The roots of every screen of the display, the default one first.
std::vector<xcb_window_t> Roots();
// A root's size as it is now (RandR changes it; the connection set-up keeps the
// size of the start). Empty when it cannot be had.
QRect RootRect(xcb_window_t root);

// Writes an X error to the log: each kind (error and request) once, and a few
// lines a minute at most in all; the rest is counted. From any thread.
void LogError(const char* what, const xcb_generic_error_t& error);

// Everything sent so far has been handled by the X server when this returns.
void RoundTrip();

enum class GrabOutcome { Taken, KeyboardBusy, PointerBusy, Refused };

// Takes the keyboard and pointer grabs on the root window (owner events on, so our
// own windows still get their input), the pointer confined to the default screen.
// Another client's grab makes the tries fail: they are repeated until patience
// runs out. On failure nothing stays grabbed.
GrabOutcome GrabInput(std::chrono::milliseconds patience);
void UngrabInput();
// The same on another connection (the start's own, before Qt is up), on its root.
GrabOutcome GrabInput(xcb_connection_t* connection, xcb_window_t root, std::chrono::milliseconds patience);
void UngrabInput(xcb_connection_t* connection);

void Raise(xcb_window_t window);
// Restacks the window just under a sibling.
void PutBelow(xcb_window_t window, xcb_window_t sibling);
void Focus(xcb_window_t window);
void Map(xcb_window_t window);
void Place(xcb_window_t window, const QRect& rect);
void Reparent(xcb_window_t window, xcb_window_t parent, const QPoint& at);
void Destroy(xcb_window_t window);
// What the server shows of the window before it is painted: black, or (Qt's
// way) what lay there.
void SetBlackBackground(xcb_window_t window, bool black);
// The colour (0xRRGGBB, any higher byte ignored; as near as the screen has it) the server paints wherever
// the window is exposed, before its client repaints it.
void SetBackground(xcb_window_t window, std::uint32_t rgb);

// The window was created by this client (its id lies in our resource range).
bool IsOwnWindow(xcb_window_t window);
// The window's parent, or XCB_NONE when it is gone.
xcb_window_t Parent(xcb_window_t window);

// Asks task bars and pagers to leave an unmapped window out (_NET_WM_STATE
// SKIP_TASKBAR and SKIP_PAGER); Qt keeps these states when it maps the window.
void SkipTaskbarAndPager(xcb_window_t window);

// Adds events to what this client selects on a window, keeping what it had; gives
// the ones it added. SelectLess takes such events away again.
std::uint32_t SelectMore(xcb_window_t window, std::uint32_t mask);
void SelectLess(xcb_window_t window, std::uint32_t mask);

// The Composite overlay window of a root's screen, mapped and showing the whole
// screen (any shape another client gave it is undone), or XCB_NONE when the server
// has no Composite 0.3. Every call must be matched by ReleaseOverlay.
xcb_window_t TakeOverlay(xcb_window_t root);
void ReleaseOverlay(xcb_window_t root);
// Undoes a bounding shape another client set on the window.
void ClearShape(xcb_window_t window);
// Asks for the window's ShapeNotify events; ShapeEvent gives their code (0
// without the Shape extension).
void SelectShape(xcb_window_t window);
std::uint8_t ShapeEvent();

// A plain black override-redirect window that reports its own changes
// (structure, visibility), mapped at once.
xcb_window_t CreateCover(xcb_window_t parent, const QRect& rect);
// The same without a background (mapped, it shows what lay there until painted),
// reporting nothing to this client: a frame for our windows.
xcb_window_t CreateFrame(xcb_window_t root, const QRect& rect);

// The event code of RandR's ScreenChangeNotify, or 0 without RandR.
std::uint8_t ScreenChangeEvent();

}  // namespace platform::qt::x11
