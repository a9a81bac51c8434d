#include "platform/qt/leaving_frames.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

#include "platform/qt/x11.h"

namespace platform::qt {
namespace {

constexpr std::uint8_t kSentByAClient = 0x80;
// More windows than the program ever shows at once: past it, gone frames are forgotten.
constexpr std::size_t kKept = 64;

// Our window → the window it was last put in by another client.
std::map<xcb_window_t, xcb_window_t>& Frames() {
  static std::map<xcb_window_t, xcb_window_t> frames;
  return frames;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* r =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(r);
  return atom;
}

// Made by the window manager: it names a window of its own on the root, and the
// server gives each client one range of ids. A tray that holds our icon is another
// client; the tray keeps the icon, which no frame holds.
bool MadeByWindowManager(xcb_connection_t* c, xcb_window_t window) {
  static const xcb_atom_t check = Atom(c, "_NET_SUPPORTING_WM_CHECK");
  xcb_get_property_reply_t* r = xcb_get_property_reply(
      c, xcb_get_property(c, 0, x11::Root(), check, XCB_ATOM_WINDOW, 0, 1), nullptr);
  xcb_window_t wm = XCB_NONE;
  if (r && r->type == XCB_ATOM_WINDOW && r->format == 32 && xcb_get_property_value_length(r) >= 4)
    wm = *static_cast<const xcb_window_t*>(xcb_get_property_value(r));
  std::free(r);
  const std::uint32_t mask = xcb_get_setup(c)->resource_id_mask;
  return wm != XCB_NONE && (wm & ~mask) == (window & ~mask);
}

bool IsRoot(xcb_window_t window) {
  const std::vector<xcb_window_t> roots = x11::Roots();
  return std::find(roots.begin(), roots.end(), window) != roots.end();
}

// The window's ancestor among the root's children, where it shows; none when gone.
xcb_window_t TopOf(xcb_connection_t* c, xcb_window_t window) {
  for (int depth = 0; depth < 16; ++depth) {
    xcb_query_tree_reply_t* r = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
    if (!r) return XCB_NONE;
    const bool top = r->parent == r->root;
    const xcb_window_t parent = r->parent;
    std::free(r);
    if (top) return window;
    window = parent;
  }
  return XCB_NONE;
}

bool Viewable(xcb_connection_t* c, xcb_window_t window) {
  xcb_get_window_attributes_reply_t* r =
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
  const bool viewable = r && r->map_state == XCB_MAP_STATE_VIEWABLE;
  std::free(r);
  return viewable;
}

// The frames on the screen that hold none of our windows that show; those gone
// are forgotten.
std::vector<xcb_window_t> Leftovers(xcb_connection_t* c) {
  std::vector<xcb_window_t> left;
  for (auto it = Frames().begin(); it != Frames().end();) {
    const xcb_window_t top = TopOf(c, it->second);
    if (top == XCB_NONE) {
      it = Frames().erase(it);
      continue;
    }
    if (Viewable(c, top) && !Viewable(c, it->first) && std::find(left.begin(), left.end(), top) == left.end())
      left.push_back(top);
    ++it;
  }
  return left;
}

class FrameWatch : public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if (event->response_type != XCB_REPARENT_NOTIFY) return false;  // a sent one is none
    const auto* e = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
    xcb_connection_t* c = x11::Connection();
    if (!c || !x11::IsOwnWindow(e->window)) return false;
    if (IsRoot(e->parent) || !MadeByWindowManager(c, e->parent)) {
      Frames().erase(e->window);
    } else {
      if (Frames().size() >= kKept) Leftovers(c);
      Frames()[e->window] = e->parent;
    }
    return false;
  }
};

}  // namespace

void WatchFrames() {
  static auto* filter = new FrameWatch;  // outlives every application
  QCoreApplication::instance()->installNativeEventFilter(filter);
}

void AwaitFramesGone(std::chrono::milliseconds patience) {
  xcb_connection_t* c = x11::Connection();
  if (!c) return;
  x11::RoundTrip();  // what we unmapped is off the screen, as far as the server goes
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (std::vector<xcb_window_t> left = Leftovers(c); !left.empty(); left = Leftovers(c)) {
    if (std::chrono::steady_clock::now() >= deadline) {
      for (xcb_window_t frame : left) xcb_unmap_window(c, frame);
      x11::RoundTrip();
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace platform::qt
