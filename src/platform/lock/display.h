// What the lock's code is given of the display by the back end that has it: the
// connection its requests go on, the display's name (for connections of the
// lock's own), every screen's root, and plain rectangles of the screen.
#pragma once
#include <xcb/xcb.h>

#include <vector>

namespace platform::lock {

// A rectangle of the screen, in pixels.
struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Display {
  xcb_connection_t* connection = nullptr;
  const char* name = nullptr;
  std::vector<xcb_window_t> roots;  // the default screen's (where the program's windows are) first
  xcb_window_t root() const { return roots.empty() ? XCB_NONE : roots.front(); }
};

}  // namespace platform::lock
