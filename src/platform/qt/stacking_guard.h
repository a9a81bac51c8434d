// Keeps a lock window above every other client's window and holding the input
// focus: whenever another top-level window is mapped or restacked, the lock is
// raised again; when the focus is taken from it, it takes it back.
#pragma once
#include <QAbstractNativeEventFilter>

#include <xcb/xcb.h>

namespace platform::qt {

class StackingGuard : public QAbstractNativeEventFilter {
 public:
  StackingGuard();
  ~StackingGuard() override;
  StackingGuard(const StackingGuard&) = delete;
  StackingGuard& operator=(const StackingGuard&) = delete;

  // Raises and focuses the window now and keeps it so; XCB_NONE stops guarding.
  void guard(xcb_window_t window);
  xcb_window_t guarded() const { return window_; }
  // While paused (one of our own modal boxes is above the lock) nothing is done;
  // pauses nest.
  void pause();
  void resume();

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  void restore();

  xcb_window_t window_ = XCB_NONE;
  int pauses_ = 0;
};

}  // namespace platform::qt
