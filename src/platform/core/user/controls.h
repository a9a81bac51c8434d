// The dialog manager's side of the controls (user.h has the program's calls). A
// control is a window of the one handle table; what it is beyond a window is part
// of its window's record (window_registry.h).
#pragma once
#include "platform/core/user/window_registry.h"
#include "platform/resource.h"

namespace platform {

// Makes a control of a dialog from its template entry; null when the class or style
// is not one the layer has.
HWND CreateControl(HWND hDlg, const DialogItemResource& item, const RECT& pixels, HINSTANCE instance);

// Tells the view what changed in the control's state.
void PushControl(HWND hCtl, unsigned changed);

// Sends the control's WM_COMMAND notification to its dialog: id, window | code << 16.
void Notify(HWND hCtl, int code);

// The core's own messages that carry the user's input to a control.
inline constexpr UINT kMsgClicked = 0x7F00;
inline constexpr UINT kMsgEdited = 0x7F01;
inline constexpr UINT kMsgPicked = 0x7F02;  // wParam the index
inline constexpr UINT kMsgListOpened = 0x7F03;
inline constexpr UINT kMsgListClosed = 0x7F04;
inline constexpr UINT kMsgScrolled = 0x7F05;  // wParam the code, lParam the position
inline constexpr UINT kMsgFocusGained = 0x7F06;

}  // namespace platform
