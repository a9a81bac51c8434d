// The message loops: the program's own (GetMessage in user.h) and the nested one
// that a modal dialog or box runs over its disabled owner. Both take in what the
// back end has before each message and present what was drawn before they wait.
#pragma once
#include "platform/core/backend.h"
#include "platform/core/user/message_queue.h"
#include "platform/core/user/presentation.h"
#include "platform/user.h"

namespace platform {

// While it lives, the owner is disabled (a modal dialog or box runs over it); the
// state it had comes back at the end.
class ModalSession {
 public:
  explicit ModalSession(HWND owner);
  ~ModalSession();
  ModalSession(const ModalSession&) = delete;
  ModalSession& operator=(const ModalSession&) = delete;

 private:
  HWND owner_;
  bool disabled_ = false;
};

// Runs the nested message loop until done() holds, looking at it again after every
// message and before every wait; like GetMessage it takes in what the back end
// has each time. False when the quit message came (it is posted again for the
// outer loop).
template <class Done>
bool RunModalLoop(Done done) {
  MSG msg;
  while (!done()) {
    if (!HasQuit()) CurrentBackend().processEvents(false);
    if (done()) break;
    if (TakeMessage(&msg)) {
      if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));
        return false;
      }
      TranslateMessage(&msg);
      DispatchMessage(&msg);
      continue;
    }
    PresentPending();
    CurrentBackend().processEvents(true);
  }
  return true;
}

}  // namespace platform
