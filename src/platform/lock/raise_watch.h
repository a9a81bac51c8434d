// The quick half of the guard where the lock is among the root's children (no
// Composite overlay): connections and threads of its own that answer another
// client's map, raise or lower next to the lock, and the lock unmapped or
// obscured, with the raise that puts the lock (and our boxes over it) back on top,
// before anything else. The back end's thread would answer too late under a client that
// raises a window in a loop: it is woken for its own work at each event of its
// windows. So the lock window sits in a frame (a plain window of ours on the root,
// whose events only these connections select) that is what this watch restacks:
// the back end's connection hears nothing of it. The watch keeps that frame whole as well:
// moved, resized, reparented or shaped, it is put back at once.
// (A see-through lock has a shape of its own and no frame: the watch restacks the
// lock window itself, and the guard, on the back end's thread, keeps it in place.)
// Two connections answer each event. The server serves one client at a time, in
// turn: when another client's next raise is served before the first answer, the
// second answer, already waiting, puts the lock back on top without a wake-up to
// wait for. A client raising a window in a loop shows it several times less often
// than against one connection.
#pragma once
#include <xcb/xcb.h>

#include <memory>
#include <vector>

#include "platform/lock/display.h"

namespace platform::lock {

class RaiseWatch {
 public:
  // Connects to the back end's display (the windows of its connection are ours);
  // does nothing when that fails.
  explicit RaiseWatch(const Display& display);
  ~RaiseWatch();
  RaiseWatch(const RaiseWatch&) = delete;
  RaiseWatch& operator=(const RaiseWatch&) = delete;

  bool running() const;
  // What is kept on top of the root's children from now on, bottom first (the
  // lock window or its frame, then the boxes over it); empty: nothing is watched.
  // With a place, the bottom one is a frame, kept whole at that place.
  void keep(const std::vector<xcb_window_t>& stack, const Rect& place = {});

 private:
  class Link;  // one connection and its thread
  std::unique_ptr<Link> keeper_;  // restacks, maps again and keeps the frame whole
  std::unique_ptr<Link> second_;  // restacks and maps again only
};

}  // namespace platform::lock
