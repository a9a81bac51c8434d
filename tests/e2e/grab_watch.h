// A client that watches, in the order the server did them, what the lock does to
// the input and the screen: it holds the keyboard focus and the pointer in a window
// of its own over the whole screen, so that another client's keyboard and pointer
// grabs reach it as FocusOut and LeaveNotify of the grab mode, and it sees every
// window mapped on the root.
#pragma once
#include <chrono>
#include <string>
#include <vector>

namespace e2e {

class GrabWatch {
 public:
  explicit GrabWatch(const std::string& display);
  ~GrabWatch();
  GrabWatch(const GrabWatch&) = delete;
  GrabWatch& operator=(const GrabWatch&) = delete;
  bool ready() const { return ready_; }
  // Takes the focus back (from a window mapped since); forgets what came so far.
  bool takeFocus();

  // What came, in order, until a window as large as the screen was mapped (or the
  // limit passed): "keyboard grabbed", "pointer grabbed", "focus moved", "pointer
  // left", "mapped", and last "screen window mapped". At every map the watch tries
  // to grab the keyboard and the pointer itself: "watch took the keyboard" and
  // "watch took the pointer" come just before the last when it could.
  std::vector<std::string> untilScreenWindowMapped(std::chrono::milliseconds limit);

 private:
  void* display_ = nullptr;  // Display*
  unsigned long own_ = 0;
  bool ready_ = false;
};

}  // namespace e2e
