// Every window on the screen repaints all of itself, without being erased first:
// a window without background is mapped over them and unmapped again at once, so
// that each is exposed as when a window above it goes away.
#pragma once
#include <QRect>

#include <xcb/xcb.h>

namespace platform::qt {

// screen: the root's area; below: our lock window, which is left as it is (the
// cover goes just under it), or XCB_NONE.
void RepaintScreen(const QRect& screen, xcb_window_t below);

}  // namespace platform::qt
