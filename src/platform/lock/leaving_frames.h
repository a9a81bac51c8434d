// The frames a window manager put the program's own windows in (a box, a dialog,
// the icon's tile). When such a window goes, the window manager takes its frame
// away in its own time; until then the frame shows its border and, having no
// background of its own, what the window last showed: the lock's reminder, with
// the password in clear. The lock's picture of the desktop is taken only once
// every such frame has left the screen.
#pragma once
#include <xcb/xcb.h>

#include <chrono>
#include <map>
#include <vector>

#include "platform/lock/display.h"

namespace platform::lock {

class LeavingFrames {
 public:
  explicit LeavingFrames(Display display) : display_(std::move(display)) {}

  // Given every event of the display's connection: a window of ours that a window
  // manager puts in a frame of its own is noted. Never takes the event.
  void note(const xcb_generic_event_t* event);

  // Returns once no frame of a window of ours that no longer shows is on the
  // screen, and everything sent before has been handled. A frame still there after
  // `patience` (a slow or stopped window manager) is unmapped here: the window it
  // held is gone or withdrawn already.
  void awaitGone(std::chrono::milliseconds patience);

 private:
  bool madeByWindowManager(xcb_window_t window);
  std::vector<xcb_window_t> leftovers();

  Display display_;
  std::map<xcb_window_t, xcb_window_t> frames_;  // our window -> the frame it was put in
  xcb_atom_t wmCheck_ = XCB_ATOM_NONE;
};

}  // namespace platform::lock
