#include "platform/qt/x11.h"

#include <QGuiApplication>
#include <QtGlobal>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace platform::qt::x11 {
namespace {

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeDeleter>;

void Log(const char* what, xcb_generic_error_t* error) {
  if (!error) return;
  qWarning("X error in %s: code %d, resource 0x%x, request %d.%d", what, error->error_code, error->resource_id,
           error->major_code, error->minor_code);
  std::free(error);
}

void Check(const char* what, xcb_void_cookie_t cookie) {
  if (xcb_connection_t* c = Connection()) Log(what, xcb_request_check(c, cookie));
}

enum class GrabResult { Taken, Busy, Refused };

// Another client's grab (Busy) may end soon; any other failure will not.
// status is null when no reply came.
GrabResult Classify(const char* what, const std::uint8_t* status, xcb_generic_error_t* error) {
  if (!status || error) {
    Log(what, error);
    return GrabResult::Refused;
  }
  if (*status == XCB_GRAB_STATUS_SUCCESS) return GrabResult::Taken;
  if (*status == XCB_GRAB_STATUS_ALREADY_GRABBED || *status == XCB_GRAB_STATUS_FROZEN) return GrabResult::Busy;
  qWarning("%s refused with status %d", what, *status);
  return GrabResult::Refused;
}

GrabResult GrabKeyboard(xcb_connection_t* c) {
  xcb_generic_error_t* error = nullptr;
  Reply<xcb_grab_keyboard_reply_t> reply(xcb_grab_keyboard_reply(
      c, xcb_grab_keyboard(c, 1, Root(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), &error));
  return Classify("keyboard grab", reply ? &reply->status : nullptr, error);
}

GrabResult GrabPointer(xcb_connection_t* c) {
  constexpr std::uint16_t mask = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE;
  xcb_generic_error_t* error = nullptr;
  Reply<xcb_grab_pointer_reply_t> reply(xcb_grab_pointer_reply(
      c,
      xcb_grab_pointer(c, 1, Root(), mask, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE,
                       XCB_CURRENT_TIME),
      &error));
  return Classify("pointer grab", reply ? &reply->status : nullptr, error);
}

}  // namespace

xcb_connection_t* Connection() {
  auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return app ? app->connection() : nullptr;
}

xcb_window_t Root() {
  xcb_connection_t* c = Connection();
  if (!c) return XCB_NONE;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  return screen ? screen->root : XCB_NONE;
}

void RoundTrip() {
  xcb_connection_t* c = Connection();
  if (!c) return;
  xcb_generic_error_t* error = nullptr;
  Reply<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), &error));
  Log("round trip", error);
}

GrabOutcome GrabInput(std::chrono::milliseconds patience) {
  xcb_connection_t* c = Connection();
  if (!c) return GrabOutcome::Refused;
  const auto deadline = std::chrono::steady_clock::now() + patience;
  bool keyboard = false, pointer = false;
  for (;;) {
    GrabResult k = keyboard ? GrabResult::Taken : GrabKeyboard(c);
    keyboard = k == GrabResult::Taken;
    GrabResult p = pointer ? GrabResult::Taken : GrabPointer(c);
    pointer = p == GrabResult::Taken;
    if (keyboard && pointer) return GrabOutcome::Taken;
    if (k == GrabResult::Refused || p == GrabResult::Refused || std::chrono::steady_clock::now() >= deadline) {
      UngrabInput();
      if (k == GrabResult::Refused || p == GrabResult::Refused) return GrabOutcome::Refused;
      return keyboard ? GrabOutcome::PointerBusy : GrabOutcome::KeyboardBusy;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void UngrabInput() {
  xcb_connection_t* c = Connection();
  if (!c) return;
  Check("keyboard ungrab", xcb_ungrab_keyboard_checked(c, XCB_CURRENT_TIME));
  Check("pointer ungrab", xcb_ungrab_pointer_checked(c, XCB_CURRENT_TIME));
}

void Raise(xcb_window_t window) {
  xcb_connection_t* c = Connection();
  if (!c) return;
  const std::uint32_t above = XCB_STACK_MODE_ABOVE;
  Check("raise", xcb_configure_window_checked(c, window, XCB_CONFIG_WINDOW_STACK_MODE, &above));
}

void Focus(xcb_window_t window) {
  xcb_connection_t* c = Connection();
  if (!c) return;
  Check("focus", xcb_set_input_focus_checked(c, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME));
}

void ExposeRoot() {
  xcb_connection_t* c = Connection();
  if (!c) return;
  Check("root repaint", xcb_clear_area_checked(c, 1, Root(), 0, 0, 0, 0));
}

bool IsOwnWindow(xcb_window_t window) {
  xcb_connection_t* c = Connection();
  if (!c) return false;
  const xcb_setup_t* setup = xcb_get_setup(c);
  return (window & ~setup->resource_id_mask) == setup->resource_id_base;
}

void WatchRootSubstructure() {
  xcb_connection_t* c = Connection();
  if (!c) return;
  xcb_generic_error_t* error = nullptr;
  Reply<xcb_get_window_attributes_reply_t> attrs(
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, Root()), &error));
  if (!attrs) {
    Log("root attributes", error);
    return;
  }
  const std::uint32_t mask = attrs->your_event_mask | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  Check("root event mask", xcb_change_window_attributes_checked(c, Root(), XCB_CW_EVENT_MASK, &mask));
}

namespace {

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  Reply<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

}  // namespace

void SkipTaskbarAndPager(xcb_window_t window) {
  xcb_connection_t* c = Connection();
  if (!c) return;
  const xcb_atom_t state = Atom(c, "_NET_WM_STATE");
  if (state == XCB_ATOM_NONE) return;
  // Added to what the window has (a window manager clears it when the window goes).
  std::vector<xcb_atom_t> atoms;
  Reply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, state, XCB_ATOM_ATOM, 0, 64), nullptr));
  if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
    const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    atoms.assign(data, data + xcb_get_property_value_length(reply.get()) / 4);
  }
  for (const char* name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
    const xcb_atom_t a = Atom(c, name);
    if (a != XCB_ATOM_NONE && std::find(atoms.begin(), atoms.end(), a) == atoms.end()) atoms.push_back(a);
  }
  Check("window state", xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32,
                                                    static_cast<std::uint32_t>(atoms.size()), atoms.data()));
}

}  // namespace platform::qt::x11
