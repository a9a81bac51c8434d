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
  std::vector<std::string> untilScreenWindowMapped(std::chrono::milliseconds limit) {
    return until("screen window mapped", limit);
  }
  // The same, until the window of a HeldConnection went ("connection closed",
  // after "watch took the keyboard at the close" and "... the pointer ..." when
  // the watch could grab them then), or until what else is named.
  void watchConnection(unsigned long window) { held_ = window; }
  std::vector<std::string> until(const std::string& last, std::chrono::milliseconds limit);

 private:
  // Tries the grabs another client would try now, and notes those it had.
  void tryGrabs(std::vector<std::string>& seen, const std::string& when);

  void* display_ = nullptr;  // Display*
  unsigned long own_ = 0;
  unsigned long held_ = 0;
  bool ready_ = false;
};

// A connection to the server, made by hand, whose only resource is a window: a
// descriptor another process is given and closes (an auto-lock tool's hold on
// the machine's sleep). Its close reaches the server as that window destroyed,
// which every client sees in the server's order, among what else the server did.
class HeldConnection {
 public:
  explicit HeldConnection(const std::string& display);
  ~HeldConnection();
  HeldConnection(const HeldConnection&) = delete;
  HeldConnection& operator=(const HeldConnection&) = delete;
  // The window, once the server has made it; else 0.
  unsigned long window() const { return window_; }
  // A duplicate that a started program inherits, as another process's own.
  int inheritable();
  // This process's descriptors closed: the other process holds the only one.
  void release();

 private:
  int fd_ = -1, given_ = -1;
  unsigned long window_ = 0;
};

}  // namespace e2e
