// The X requests of the lock, on the connection they are given: grabs, stacking,
// focus, the Composite overlay, covers and frames, round trips. Every X error met
// here is logged, never fatal. The requests that mend the lock's stacking and
// place are sent at once and not waited for: their errors come back as events.
// A null connection does nothing.
#pragma once
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/lock/display.h"

namespace platform::lock::x {

// A reply of xcb's, freed with it.
struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// Writes an X error to the log: each kind (error and request) once, and a few
// lines a minute at most in all; the rest is counted. From any thread.
void LogError(const char* what, const xcb_generic_error_t& error);

// Everything sent so far has been handled by the X server when this returns.
void RoundTrip(xcb_connection_t* c);

// A root's size as it is now (RandR changes it; the connection set-up keeps the
// size of the start). Empty when it cannot be had.
Rect RootRect(xcb_connection_t* c, xcb_window_t root);

enum class GrabOutcome { Taken, KeyboardBusy, PointerBusy, Refused };

// Takes the keyboard and pointer grabs on the root window (owner events on, so our
// own windows still get their input), the pointer confined to that root's screen.
// Another client's grab makes the tries fail: they are repeated until patience
// runs out. On failure nothing stays grabbed.
GrabOutcome GrabInput(xcb_connection_t* c, xcb_window_t root, std::chrono::milliseconds patience);
void UngrabInput(xcb_connection_t* c);

void Raise(xcb_connection_t* c, xcb_window_t window);
// Restacks the window just under a sibling.
void PutBelow(xcb_connection_t* c, xcb_window_t window, xcb_window_t sibling);
void Focus(xcb_connection_t* c, xcb_window_t window);
void Map(xcb_connection_t* c, xcb_window_t window);
void Place(xcb_connection_t* c, xcb_window_t window, const Rect& rect);
void Reparent(xcb_connection_t* c, xcb_window_t window, xcb_window_t parent, int x, int y);
void Destroy(xcb_connection_t* c, xcb_window_t window);
// What the server shows of a window of root's screen before it is painted: black,
// or (the toolkit's way) what lay there.
void SetBlackBackground(xcb_connection_t* c, xcb_window_t root, xcb_window_t window, bool black);
// The colour (0xRRGGBB, any higher byte ignored; as near as the screen has it) the
// server paints wherever the window is exposed, before its client repaints it.
void SetBackground(xcb_connection_t* c, xcb_window_t root, xcb_window_t window, std::uint32_t rgb);

// The window was created by this client (its id lies in our resource range).
bool IsOwnWindow(xcb_connection_t* c, xcb_window_t window);
// The window's parent, or XCB_NONE when it is gone.
xcb_window_t Parent(xcb_connection_t* c, xcb_window_t window);

// Adds events to what this client selects on a window, keeping what it had; gives
// the ones it added. SelectLess takes such events away again.
std::uint32_t SelectMore(xcb_connection_t* c, xcb_window_t window, std::uint32_t mask);
void SelectLess(xcb_connection_t* c, xcb_window_t window, std::uint32_t mask);

// The Composite overlay window of a root's screen, mapped and showing the whole
// screen (any shape another client gave it is undone), or XCB_NONE when the server
// has no Composite 0.3. Every call must be matched by ReleaseOverlay.
xcb_window_t TakeOverlay(xcb_connection_t* c, xcb_window_t root);
void ReleaseOverlay(xcb_connection_t* c, xcb_window_t root);
// Undoes a bounding shape another client set on the window.
void ClearShape(xcb_connection_t* c, xcb_window_t window);
// Asks for the window's ShapeNotify events; ShapeEvent gives their code (0
// without the Shape extension).
void SelectShape(xcb_connection_t* c, xcb_window_t window);
std::uint8_t ShapeEvent(xcb_connection_t* c);

// A plain black override-redirect window that reports its own changes
// (structure, visibility), mapped at once.
xcb_window_t CreateCover(xcb_connection_t* c, xcb_window_t parent, const Rect& rect);
// The same without a background (mapped, it shows what lay there until painted),
// reporting nothing to this client: a frame for our windows.
xcb_window_t CreateFrame(xcb_connection_t* c, xcb_window_t root, const Rect& rect);

// The event code of RandR's ScreenChangeNotify, or 0 without RandR.
std::uint8_t ScreenChangeEvent(xcb_connection_t* c);

}  // namespace platform::lock::x
