// Holds the X server for this client's requests alone while it lives: what is sent
// meanwhile reaches the screen as one change, and no other client sees a state in
// between. Keep it short: every other client waits.
#pragma once
#include <xcb/xcb.h>

namespace platform::lock {

class ServerGrab {
 public:
  explicit ServerGrab(xcb_connection_t* c) : c_(c) {
    if (c_) xcb_grab_server(c_);
  }
  ~ServerGrab() {
    if (c_) {
      xcb_ungrab_server(c_);
      xcb_flush(c_);
    }
  }
  ServerGrab(const ServerGrab&) = delete;
  ServerGrab& operator=(const ServerGrab&) = delete;

 private:
  xcb_connection_t* c_;
};

}  // namespace platform::lock
