// Qt's own xcb connection and what the back end's views ask of the display on it:
// the screens' roots, round trips, the input grabs, a few window properties. The
// lock's requests themselves are in platform/lock, which takes the connection
// from here.
#pragma once
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QRect>

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/lock/display.h"
#include "platform/lock/x_calls.h"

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
// All of these, for the lock's code.
lock::Display LockDisplay();

inline lock::Rect ToRect(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }
inline QRect ToQRect(const lock::Rect& r) { return {r.x, r.y, r.width, r.height}; }

// A root's size as it is now; empty when it cannot be had.
QRect RootRect(xcb_window_t root);

// Everything sent so far has been handled by the X server when this returns.
void RoundTrip();

using lock::x::GrabOutcome;
// The keyboard and pointer grabs on Qt's connection (lock::x::GrabInput).
GrabOutcome GrabInput(std::chrono::milliseconds patience);
void UngrabInput();

void Raise(xcb_window_t window);
void Place(xcb_window_t window, const QRect& rect);
// What the server shows of the window before it is painted: black, or (Qt's
// way) what lay there.
void SetBlackBackground(xcb_window_t window, bool black);
// The colour (0xRRGGBB) the server paints wherever the window is exposed, before
// Qt repaints it.
void SetBackground(xcb_window_t window, std::uint32_t rgb);

// Asks task bars and pagers to leave an unmapped window out (_NET_WM_STATE
// SKIP_TASKBAR and SKIP_PAGER); Qt keeps these states when it maps the window.
void SkipTaskbarAndPager(xcb_window_t window);

// Hands each xcb event of Qt's connection to a function before Qt handles it (the
// lock's guard), for as long as it lives; the function's true keeps the event
// from Qt. The one made last sees an event first.
class EventHook : public QAbstractNativeEventFilter {
 public:
  explicit EventHook(std::function<bool(xcb_generic_event_t*)> take);
  ~EventHook() override;
  EventHook(const EventHook&) = delete;
  EventHook& operator=(const EventHook&) = delete;
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  std::function<bool(xcb_generic_event_t*)> take_;
};

}  // namespace platform::qt::x11
