// Keeps a lock on the X display as the lock window's guard.
//
// Where the server has the Composite extension, the lock window lives in the
// overlay window of its screen, which the server keeps above every other client's
// window: nothing another client maps or raises can show above the lock. Without
// it the lock window is a child of the root and is raised again whenever another
// window is mapped or restacked. Every other screen of the display gets a plain
// black cover window of the same kind (the pointer grab keeps the pointer off
// those screens).
//
// The guard watches its own windows: unmapped → mapped again; moved, resized,
// lowered, obscured or taken out of the layer → put back; a destroyed cover is made
// again, and a destroyed lock window is reported so that the back end makes
// another. When the focus is taken from the lock window, it takes it back. Keys and
// buttons that the grabs report on the root (the focus or the pointer was on a
// window not ours) are handed to the lock window, so the password always reaches
// it. Changes of the default screen's size are reported whether locked or not;
// other clients' windows are watched only while locked.
#pragma once
#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QRect>

#include <xcb/xcb.h>

#include <functional>
#include <vector>

namespace platform::qt {

class StackingGuard : public QAbstractNativeEventFilter {
 public:
  struct Hooks {
    std::function<void()> desktopChanged;  // the default screen changed its size
    std::function<void()> lockLost;        // the lock window was destroyed; called from the event loop
  };

  explicit StackingGuard(Hooks hooks);
  ~StackingGuard() override;
  StackingGuard(const StackingGuard&) = delete;
  StackingGuard& operator=(const StackingGuard&) = delete;

  // Puts a window of ours that is not mapped yet into the lock's layer of the
  // default screen (the lock window, or a message box shown over the lock),
  // taking the layer of every screen first when it is not held.
  void adopt(xcb_window_t window);
  // Keeps the mapped lock window at rect, on top and focused, from now on.
  void guard(xcb_window_t window, const QRect& rect);
  xcb_window_t guarded() const { return lock_; }
  // The place the lock window must keep from now on.
  void setRect(const QRect& rect);
  // Stops guarding; a lock window (unmapped by now) goes back to the root and the
  // layer is given back.
  void end(xcb_window_t window);

  // While paused (one of our own boxes is above the lock) the lock window is kept
  // mapped and in place but neither raised nor focused; pauses nest.
  void pause();
  void resume();

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  // What covers one screen: its layer (the overlay, or the root without
  // Composite) and, on a screen other than the default one, a black window.
  struct Screen {
    xcb_window_t root = XCB_NONE;
    xcb_window_t overlay = XCB_NONE;
    xcb_window_t cover = XCB_NONE;
    std::uint32_t watched = 0;  // the events selected on the root for the lock
    xcb_window_t layer() const { return overlay != XCB_NONE ? overlay : root; }
  };

  void takeLayer();
  void giveBackLayer();
  // Raises and focuses the lock window, unless paused.
  void raiseLock();
  // Puts one of our windows back into its layer, in place and mapped.
  void putBack(xcb_window_t window, xcb_window_t layer, const QRect& rect);
  void rootResized(xcb_window_t root);
  void coverLost(Screen& screen);
  void handToLock(xcb_generic_event_t* event);
  Screen* screenOfRoot(xcb_window_t root);
  Screen* screenOfWindow(xcb_window_t window);  // the screen whose overlay or cover it is

  Hooks hooks_;
  QObject context_;  // runs lockLost from the event loop
  std::vector<Screen> screens_;  // while the layer is held; the default screen first
  xcb_window_t lock_ = XCB_NONE;
  QRect rect_;
  int pauses_ = 0;
  std::uint8_t screenChange_ = 0;
};

}  // namespace platform::qt
