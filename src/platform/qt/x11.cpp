/*
 * Finds Qt's xcb connection afresh on each call and passes it, with the default root where one is
 * needed, to the request functions in lock::x, so nothing here keeps a connection of its own.
 * Connection() is the base of the rest: without it the name is null and the root list empty. The
 * taskbar states are the exception, read and written here directly with xcb. EventHook works the
 * other way, bringing Qt's incoming events out to a callback.
 */
#include "platform/qt/x11.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QtGlobal>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Last: Xlib's macros (None, Bool, ...) must not meet Qt's headers.
#include <X11/Xlib.h>

namespace platform::qt::x11 {
namespace {

using lock::x::Reply;

// Null before the application object exists, and also when Qt runs on another platform plugin,
// since nativeInterface then finds no X11 interface.
QNativeInterface::QX11Application* Application() {
  return qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
}

// Waits for the server's answer, so each call costs a round trip. The 0 (only_if_exists) has the
// server create an unknown name, which leaves XCB_ATOM_NONE for a failed request.
xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  Reply<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

}  // namespace

xcb_connection_t* Connection() {
  auto* app = Application();
  return app ? app->connection() : nullptr;
}

const char* DisplayName() {
  auto* app = Connection() ? Application() : nullptr;
  return app && app->display() ? XDisplayString(app->display()) : nullptr;
}

xcb_window_t Root() {
  const std::vector<xcb_window_t> roots = Roots();
  return roots.empty() ? XCB_NONE : roots.front();
}

std::vector<xcb_window_t> Roots() {
  std::vector<xcb_window_t> roots;
  xcb_connection_t* c = Connection();
  if (!c) return roots;
  // Qt keeps the screen number of the display name only in its Xlib display.
  auto* app = Application();
  const int chosen = app->display() ? XDefaultScreen(app->display()) : 0;
  int n = 0;
  // The chosen screen goes to the front and the others keep their order: with screens 0, 1, 2 and
  // chosen 1 the list grows as [0], [1, 0], [1, 0, 2]. Root() relies on this when it takes the
  // first entry.
  for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it), ++n)
    roots.insert(n == chosen ? roots.begin() : roots.end(), it.data->root);
  return roots;
}

lock::Display LockDisplay() { return {Connection(), DisplayName(), Roots()}; }

QRect RootRect(xcb_window_t root) { return ToQRect(lock::x::RootRect(Connection(), root)); }

void RoundTrip() { lock::x::RoundTrip(Connection()); }

GrabOutcome GrabInput(std::chrono::milliseconds patience) {
  xcb_connection_t* c = Connection();
  return c ? lock::x::GrabInput(c, Root(), patience) : GrabOutcome::Refused;
}

void UngrabInput() { lock::x::UngrabInput(Connection()); }

void Raise(xcb_window_t window) { lock::x::Raise(Connection(), window); }

void Place(xcb_window_t window, const QRect& rect) { lock::x::Place(Connection(), window, ToRect(rect)); }

void SetBlackBackground(xcb_window_t window, bool black) {
  lock::x::SetBlackBackground(Connection(), Root(), window, black);
}

void SetBackground(xcb_window_t window, std::uint32_t rgb) {
  lock::x::SetBackground(Connection(), Root(), window, rgb);
}

void SkipTaskbarAndPager(xcb_window_t window) {
  xcb_connection_t* c = Connection();
  if (!c) return;
  const xcb_atom_t state = Atom(c, "_NET_WM_STATE");
  if (state == XCB_ATOM_NONE) return;
  // Added to what the window has (a window manager clears it when the window goes).
  std::vector<xcb_atom_t> atoms;
  Reply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, state, XCB_ATOM_ATOM, 0, 64), nullptr));
  // A window without the property answers with format 0 and type None, so the list then starts
  // empty.
  if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
    const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes and an atom takes four: 12 bytes are 3 atoms.
    atoms.assign(data, data + xcb_get_property_value_length(reply.get()) / 4);
  }
  for (const char* name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
    const xcb_atom_t a = Atom(c, name);
    // Atoms already present are skipped, so a repeated call adds no duplicates.
    if (a != XCB_ATOM_NONE && std::find(atoms.begin(), atoms.end(), a) == atoms.end()) atoms.push_back(a);
  }
  // The checked request is waited for here, so an error comes back to this call instead of turning
  // up among Qt's events; xcb allocates it and the caller frees it.
  xcb_generic_error_t* error =
      xcb_request_check(c, xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32,
                                                       static_cast<std::uint32_t>(atoms.size()), atoms.data()));
  if (error) {
    lock::x::LogError("window state", *error);
    std::free(error);
  }
}

// The application object must already exist, as instance() is used without a test.
EventHook::EventHook(std::function<bool(xcb_generic_event_t*)> take) : take_(std::move(take)) {
  QCoreApplication::instance()->installNativeEventFilter(this);
}

EventHook::~EventHook() {
  // The hook may outlive the application, in which case there is nothing to remove it from.
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
}

bool EventHook::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  // The type is compared first, so the cast and the callback are reached only for xcb events.
  return eventType == "xcb_generic_event_t" && take_(static_cast<xcb_generic_event_t*>(message));
}

}  // namespace platform::qt::x11
