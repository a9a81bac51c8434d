// The bounding shape (X Shape extension) of a transparent window, following its
// pixels: the window shows exactly the pixels that differ from what its surface
// held when it appeared (the desktop snapshot), and everywhere else the screen
// shows what lies under it, live. A pixel put back as it was is transparent again.
// Works on every X server, with or without a compositor.
#pragma once
#include <QRect>

#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

#include "platform/core/backend.h"

namespace platform::qt {

class PixelShape {
 public:
  // The window shows none of its pixels; the surface as it is now is what later
  // pixels are compared with.
  void start(xcb_window_t window, const SurfaceView& surface);
  // The surface changed size: what is compared with keeps what fits, as the
  // surface itself does, and is zero elsewhere.
  void resize(const SurfaceView& surface);
  // The box of the surface was drawn: its pixels are compared again and the new
  // shape is sent in several requests (the caller holds the server, so that the
  // screen shows the change as one).
  void update(const SurfaceView& surface, const QRect& box);
  void stop();
  // A box shown whatever its pixels (a message over the lock, which the shape
  // would clip away); empty: none.
  void keep(const QRect& box);

 private:
  struct Run {  // columns [left, right) of one row
    int left, right;
    bool operator==(const Run&) const = default;
  };
  void send();

  xcb_window_t window_ = XCB_NONE;
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> reference_;
  std::vector<std::vector<Run>> rows_;  // the shown pixels, row by row
  bool sent_ = false;                   // the server's shape is not empty
  QRect kept_;
};

}  // namespace platform::qt
