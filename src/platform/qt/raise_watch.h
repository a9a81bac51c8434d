// The quick half of the guard where the lock window is a child of the root (no
// Composite overlay, or a see-through lock): a connection and thread of its own
// that answer another client's map, raise or lower next to the lock, and the lock
// window unmapped or obscured, with the raise that puts the lock (and our boxes
// over it) back on top, before anything else. Qt's thread answers the same events
// too, but after its own work for each (it asks the server where the window is
// at every ConfigureNotify of it): under a client that raises a window in a loop,
// that is too late to keep the window unseen.
#pragma once
#include <xcb/xcb.h>

#include <mutex>
#include <thread>
#include <vector>

namespace platform::qt {

class RaiseWatch {
 public:
  // Connects to the display Qt uses; does nothing when that fails.
  RaiseWatch();
  ~RaiseWatch();
  RaiseWatch(const RaiseWatch&) = delete;
  RaiseWatch& operator=(const RaiseWatch&) = delete;

  bool running() const { return c_ != nullptr; }
  // What is kept on top of the root's children from now on, bottom first (the
  // lock window, then the boxes over it); empty: nothing is watched.
  void keep(const std::vector<xcb_window_t>& stack);

 private:
  void run();
  // Answers one event; false when it asks the thread to end.
  bool answer(const xcb_generic_event_t& event);
  void restack();  // with mutex_ held
  bool ours(xcb_window_t window) const;

  xcb_connection_t* c_ = nullptr;
  xcb_window_t root_ = XCB_NONE;
  xcb_window_t wake_ = XCB_NONE;  // the thread's own window: a message to it ends the thread
  std::uint32_t qtBase_ = 0, qtMask_ = 0;  // Qt's resource ids: our own windows
  std::mutex mutex_;
  std::vector<xcb_window_t> stack_;
  std::thread thread_;
};

}  // namespace platform::qt
