// Every window on the screen repaints all of itself, without being erased first:
// a window without background is mapped over them and unmapped again at once, so
// that each is exposed as when a window above it goes away.
#pragma once
#include <xcb/xcb.h>

#include "platform/lock/display.h"

namespace platform::lock {

// screen: the root's area; below: our lock window, which is left as it is (the
// cover goes just under it), or XCB_NONE.
void RepaintScreen(xcb_connection_t* c, xcb_window_t root, const Rect& screen, xcb_window_t below);

}  // namespace platform::lock
