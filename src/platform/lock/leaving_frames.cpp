#include "platform/lock/leaving_frames.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "platform/lock/x_calls.h"

namespace platform::lock {
namespace {

// More windows than the program ever shows at once: past it, gone frames are forgotten.
constexpr std::size_t kKept = 64;

// The window's ancestor among the root's children, where it shows; none when gone.
xcb_window_t TopOf(xcb_connection_t* c, xcb_window_t window) {
  for (int depth = 0; depth < 16; ++depth) {
    const x::Reply<xcb_query_tree_reply_t> r(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
    if (!r) return XCB_NONE;
    if (r->parent == r->root) return window;
    window = r->parent;
  }
  return XCB_NONE;
}

bool Viewable(xcb_connection_t* c, xcb_window_t window) {
  const x::Reply<xcb_get_window_attributes_reply_t> r(
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
  return r && r->map_state == XCB_MAP_STATE_VIEWABLE;
}

}  // namespace

// Made by the window manager: it names a window of its own on the root, and the
// server gives each client one range of ids. A tray that holds our icon is another
// client, and keeps the icon: no frame holds it.
bool LeavingFrames::madeByWindowManager(xcb_window_t window) {
  xcb_connection_t* c = display_.connection;
  if (wmCheck_ == XCB_ATOM_NONE) {
    constexpr char kName[] = "_NET_SUPPORTING_WM_CHECK";
    const x::Reply<xcb_intern_atom_reply_t> a(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof kName - 1, kName), nullptr));
    if (!a) return false;
    wmCheck_ = a->atom;
  }
  const x::Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(
      c, xcb_get_property(c, 0, display_.root(), wmCheck_, XCB_ATOM_WINDOW, 0, 1), nullptr));
  if (!r || r->type != XCB_ATOM_WINDOW || r->format != 32 || xcb_get_property_value_length(r.get()) < 4) return false;
  xcb_window_t wm = XCB_NONE;
  std::memcpy(&wm, xcb_get_property_value(r.get()), sizeof wm);
  const std::uint32_t mask = xcb_get_setup(c)->resource_id_mask;
  return wm != XCB_NONE && (wm & ~mask) == (window & ~mask);
}

void LeavingFrames::note(const xcb_generic_event_t* event) {
  // A ReparentNotify another client sent (its high bit set) is none.
  if (!display_.connection || event->response_type != XCB_REPARENT_NOTIFY) return;
  const auto* e = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
  if (!x::IsOwnWindow(display_.connection, e->window)) return;
  const bool toRoot = std::find(display_.roots.begin(), display_.roots.end(), e->parent) != display_.roots.end();
  if (toRoot || !madeByWindowManager(e->parent)) {
    frames_.erase(e->window);
    return;
  }
  if (frames_.size() >= kKept) leftovers();
  frames_[e->window] = e->parent;
}

// The frames on the screen that hold none of our windows that show; those gone
// are forgotten.
std::vector<xcb_window_t> LeavingFrames::leftovers() {
  xcb_connection_t* c = display_.connection;
  std::vector<xcb_window_t> left;
  for (auto it = frames_.begin(); it != frames_.end();) {
    const xcb_window_t top = TopOf(c, it->second);
    if (top == XCB_NONE) {
      it = frames_.erase(it);
      continue;
    }
    if (Viewable(c, top) && !Viewable(c, it->first) && std::find(left.begin(), left.end(), top) == left.end())
      left.push_back(top);
    ++it;
  }
  return left;
}

void LeavingFrames::awaitGone(std::chrono::milliseconds patience) {
  xcb_connection_t* c = display_.connection;
  if (!c) return;
  x::RoundTrip(c);  // what we unmapped is off the screen, as far as the server goes
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (std::vector<xcb_window_t> left = leftovers(); !left.empty(); left = leftovers()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      for (xcb_window_t frame : left) xcb_unmap_window(c, frame);
      x::RoundTrip(c);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace platform::lock
