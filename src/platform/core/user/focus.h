// The keyboard focus: the control of each dialog that has it, which controls can
// take it and in which order Tab goes, and the dialog it is asked of (the
// innermost one that runs). user.h has SetFocus and GetFocus.
#pragma once
#include "platform/core/user/window_registry.h"

namespace platform {

// Whether a control takes the focus: it is focusable, visible and enabled.
bool Focusable(HWND hCtl);

// The next (or previous) control that takes the focus by Tab, from `from` on,
// wrapping around; null when none does.
HWND NextTabStop(const DialogRecord& d, HWND from, bool backwards);
HWND FirstTabStop(const DialogRecord& d);

// Moves the keyboard focus within the control's dialog: the old control gets
// WM_KILLFOCUS, the view is told (unless the user put the focus there in it), the
// new one gets WM_SETFOCUS. Gives the old one.
HWND MoveFocus(HWND hDlg, HWND to, bool byUser = false);

// A modal dialog starts to run, or is gone: GetFocus answers for the innermost.
void DialogRuns(HWND hDlg);
void DialogGone(HWND hDlg);
// No dialog runs any more.
void ForgetRunningDialogs();

}  // namespace platform
