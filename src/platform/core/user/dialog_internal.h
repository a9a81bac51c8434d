// The dialog manager's pieces, shared by the dialog and control sources. Dialogs
// and controls are windows of the one handle table; what they are beyond a window
// is part of their window's record (window_registry.h).
#pragma once
#include <string>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/user/handle_table.h"
#include "platform/core/user/presentation.h"
#include "platform/core/user/window_internal.h"
#include "platform/resource.h"
#include "platform/user.h"

namespace platform {

// Null for a handle that is not a live dialog or control.
DialogRecord* FindDialog(HWND hDlg);
ControlRecord* FindControl(HWND hCtl);

// Makes a control of a dialog from its template entry; null when the class or style
// is not one the layer has.
HWND CreateControl(HWND hDlg, const DialogItemResource& item, const RECT& pixels, HINSTANCE instance);

// Tells the view what changed in the control's state.
void PushControl(HWND hCtl, unsigned changed);

// Moves the keyboard focus within the control's dialog: the old control gets
// WM_KILLFOCUS, the view is told (unless the user put the focus there in it), the
// new one gets WM_SETFOCUS. Gives the old one.
HWND MoveFocus(HWND hDlg, HWND to, bool byUser = false);

// Sends the control's WM_COMMAND notification to its dialog: id, window | code << 16.
void Notify(HWND hCtl, int code);

// Whether a control takes the focus: it is focusable, visible and enabled.
bool Focusable(HWND hCtl);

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

// The core's own messages that carry the user's input to a dialog or control.
inline constexpr UINT kMsgClicked = 0x7F00;
inline constexpr UINT kMsgEdited = 0x7F01;
inline constexpr UINT kMsgPicked = 0x7F02;  // wParam the index
inline constexpr UINT kMsgListOpened = 0x7F03;
inline constexpr UINT kMsgListClosed = 0x7F04;
inline constexpr UINT kMsgScrolled = 0x7F05;  // wParam the code, lParam the position
inline constexpr UINT kMsgFocusGained = 0x7F06;
inline constexpr UINT kMsgDialogKey = 0x7F07;  // wParam the events::DialogKey
inline constexpr UINT kMsgDialogLost = 0x7F08;  // the dialog's window is gone

}  // namespace platform
