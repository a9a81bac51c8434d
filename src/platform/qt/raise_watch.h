// The quick half of the guard where the lock is among the root's children (no
// Composite overlay): a connection and thread of its own that answer another
// client's map, raise or lower next to the lock, and the lock unmapped or
// obscured, with the raise that puts the lock (and our boxes over it) back on top,
// before anything else. Qt's thread would answer too late under a client that
// raises a window in a loop: it is woken for its own work at each event of its
// windows. So the lock window sits in a frame (a plain window of ours on the root,
// whose events only this connection selects) that is what this watch restacks:
// Qt's connection hears nothing of it. The watch keeps that frame whole as well:
// moved, resized, reparented or shaped, it is put back at once.
// (A see-through lock has a shape of its own and no frame: the watch restacks the
// lock window itself, and Qt's thread keeps it in place.)
#pragma once
#include <xcb/xcb.h>

#include <QRect>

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
  // lock window or its frame, then the boxes over it); empty: nothing is watched.
  // With a place, the bottom one is a frame, kept whole at that place.
  void keep(const std::vector<xcb_window_t>& stack, const QRect& place = {});

 private:
  void run();
  // Answers one event; false when it asks the thread to end.
  bool answer(const xcb_generic_event_t& event);
  void restack();  // with mutex_ held
  void putBack();  // the frame, with mutex_ held
  bool ours(xcb_window_t window) const;

  xcb_connection_t* c_ = nullptr;
  xcb_window_t root_ = XCB_NONE;
  xcb_window_t wake_ = XCB_NONE;  // the thread's own window: a message to it ends the thread
  std::uint32_t qtBase_ = 0, qtMask_ = 0;  // Qt's resource ids: our own windows
  std::mutex mutex_;
  std::vector<xcb_window_t> stack_;
  QRect place_;               // the frame's, or empty without a frame
  std::uint8_t shapeEvent_ = 0;  // the Shape extension's notify, 0 without it
  std::thread thread_;
};

}  // namespace platform::qt
