// Keeps a lock on the X display as the lock window's guard.
//
// Where the server has the Composite extension, the lock window lives in the
// overlay window of its screen, which the server keeps above every other client's
// window: nothing another client maps or raises can show above the lock. Any
// client may still lower the overlay, reparent it into a window of its own or cut
// a hole into it with a bounding shape: the guard undoes each at once, and
// meanwhile a black window of its own at root level, kept above every other
// client's top-level window, covers what the overlay no longer does. Without
// Composite the lock window (and any box over it) lives in a frame of ours, a
// plain window on the root that the raise watch puts back on top whenever another
// window is mapped or restacked, on a connection of its own (a see-through lock,
// which has no frame, is a child of the root and is raised so itself). Every
// other screen of the display gets a plain black cover window of the same kind
// (the pointer grab keeps the pointer off those screens).
//
// The guard watches its own windows and the overlays: unmapped → mapped again;
// moved, resized, lowered, obscured, shaped or taken out of their place → put back;
// a destroyed cover or overlay is made again, and a destroyed lock window is
// reported so that the back end makes another. Each answer is the request that
// mends it, sent at once, before anything else is done. When the focus is taken
// from the lock window, it takes it back. Keys and buttons that the grabs report on
// the root (the focus or the pointer was on a window not ours) are handed to the
// lock window, so the password always reaches it. Changes of the default screen's
// size are reported whether locked or not; other clients' windows are watched only
// while locked. X errors that come as events (every request the guard sends
// unchecked) are logged here, rate-limited, instead of by the toolkit.
//
// The guard works on the back end's connection and sees its events: the back end
// hands each one to filter() before the toolkit handles it.
#pragma once
#include <xcb/xcb.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/lock/display.h"
#include "platform/lock/raise_watch.h"

namespace platform::lock {

class StackingGuard {
 public:
  struct Hooks {
    std::function<void()> desktopChanged;  // the default screen changed its size
    // The lock window was destroyed. Called while its event is handled: the back
    // end makes the new one once the toolkit is done with that event.
    std::function<void()> lockLost;
  };

  StackingGuard(Display display, Hooks hooks);
  ~StackingGuard();
  StackingGuard(const StackingGuard&) = delete;
  StackingGuard& operator=(const StackingGuard&) = delete;

  // Puts a window of ours that is not mapped yet into the lock's layer of the
  // default screen (the lock window, or a message box shown over the lock),
  // taking the layer of every screen first when it is not held. A see-through lock
  // (transparent: the live desktop shows where it has no pixel) takes the roots,
  // as without Composite: the overlay would hide what lies under it.
  void adopt(xcb_window_t window, bool seeThrough = false);
  // Keeps the mapped lock window at rect, on top and focused, from now on.
  void guard(xcb_window_t window, const Rect& rect);
  xcb_window_t guarded() const { return lock_; }
  // The window among the root's children that holds the lock (its frame, or a
  // see-through lock itself), or XCB_NONE (none, or in the overlay).
  xcb_window_t rootLevel() const;
  // The place the lock window must keep from now on.
  void setRect(const Rect& rect);
  // The keeper holds the lock, with a cover of its own on every screen: the lock
  // window and its boxes go into this cover of the default screen, and the keeper
  // defends the covers. Told again when the keeper made its cover anew.
  void useKeeper(xcb_window_t cover);
  // The keeper is gone while locked: the guard holds the screen itself from now on
  // (the layer of every screen, as without a keeper).
  void keeperLost();
  // Stops guarding; a lock window (unmapped by now) goes back to the root and the
  // layer is given back.
  void end(xcb_window_t window);

  // While one of our boxes waits above the lock (made and adopted, maybe not
  // mapped yet), the box stays on top and the lock just under it, above every other
  // client's window; the focus is left to the box. Boxes over boxes stack so.
  void keepAbove(xcb_window_t box);
  void letGo(xcb_window_t box);

  // One event of the back end's connection, before the toolkit sees it: true when
  // it is the guard's alone (the toolkit must not handle it).
  bool filter(xcb_generic_event_t* event);

 private:
  // What covers one screen: its layer (the overlay, or without Composite the
  // frame on the default screen and the root on the others), on a screen other
  // than the default one a black window in it, and with the overlay a black window
  // at root level that covers while the overlay does not.
  struct Screen {
    xcb_window_t root = XCB_NONE;
    xcb_window_t overlay = XCB_NONE;
    xcb_window_t cover = XCB_NONE;
    xcb_window_t base = XCB_NONE;
    xcb_window_t frame = XCB_NONE;
    xcb_window_t keeper = XCB_NONE;  // the keeper's cover, which holds the lock window
    std::uint32_t watched = 0;  // the events selected on the root for the lock
    xcb_window_t layer() const {
      return keeper != XCB_NONE ? keeper : overlay != XCB_NONE ? overlay : frame != XCB_NONE ? frame : root;
    }
  };

  void takeLayer(bool seeThrough);
  void giveBackLayer();
  void takeOverlay(Screen& screen);
  // The lock window and the boxes over it back on top of their layer: one request
  // without a box. A restack that changes nothing makes no event, so answering
  // each event with one never loops.
  void restack();
  void refocus();
  // Tells the raise watch what to keep on top: the frame, or a see-through lock
  // and its boxes, else nothing.
  void watchStack();
  // The raise watch answers the restacking of the lock among the root's children.
  bool watching() const { return watching_; }
  bool framed() const { return !screens_.empty() && screens_.front().frame != XCB_NONE; }
  bool kept() const { return !screens_.empty() && screens_.front().keeper != XCB_NONE; }
  // The lock window and the boxes over it back into their layer (made anew).
  void rehome();
  // Puts one of our windows back into its parent, in place and mapped.
  void putBack(xcb_window_t window, xcb_window_t parent, const Rect& rect);
  void rootResized(xcb_window_t root);
  void othersMoved(xcb_window_t root, xcb_window_t window);
  void handToLock(xcb_generic_event_t* event);
  Screen* screenOfRoot(xcb_window_t root);
  // The screen whose overlay, cover or base it is.
  Screen* screenOfWindow(xcb_window_t window);
  bool isBox(xcb_window_t window) const;

  const Display display_;
  xcb_connection_t* const c_;
  Hooks hooks_;
  std::vector<Screen> screens_;  // while the layer is held; the default screen first
  bool seeThrough_ = false;      // the layer was taken for a see-through lock
  xcb_window_t lock_ = XCB_NONE;
  xcb_window_t keeperCover_ = XCB_NONE;  // for the next layer taken
  Rect rect_;
  std::vector<xcb_window_t> boxes_;  // kept above the lock, the top one last
  // Overlays given back: the server destroys one nobody holds, while the toolkit may still
  // name it in requests made for events it had queued before.
  std::vector<xcb_window_t> givenBack_;
  std::unique_ptr<RaiseWatch> watch_;  // made at the first lock among the root's children
  bool watching_ = false;              // it keeps a stack now
  std::uint8_t screenChange_ = 0;
  std::uint8_t shapeChange_ = 0;
};

}  // namespace platform::lock
