// The program's message loop and the modal session of a dialog or box.
#include "platform/core/user/message_loop.h"

#include "platform/core/lock/early_lock.h"

namespace platform {

ModalSession::ModalSession(HWND owner) : owner_(owner) {
  if (owner_ && IsWindowEnabled(owner_)) {
    EnableWindow(owner_, FALSE);
    disabled_ = true;
  }
}

ModalSession::~ModalSession() {
  if (disabled_ && IsWindow(owner_)) EnableWindow(owner_, TRUE);
}

}  // namespace platform

BOOL GetMessage(MSG* msg, HWND, UINT, UINT) {
  platform::SettleEarlyLock();  // the program's start-up is over
  // First take what the back end already has, every time: a press then meets the
  // backlog soon after it came, not once the queue has run dry.
  if (!platform::HasQuit()) platform::CurrentBackend().processEvents(false);
  for (;;) {
    if (platform::TakeMessage(msg)) return msg->message != WM_QUIT;
    // Block only when there is nothing.
    platform::PresentPending();
    platform::CurrentBackend().processEvents(true);
  }
}

