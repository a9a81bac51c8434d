// The start-up's --exit-after-unlock: the program ends once its lock has been
// undone, so that an auto-lock tool that waits for it can lock again next time.
#pragma once
#include "platform/core/backend.h"
#include "platform/types.h"

namespace platform {

void SetExitAfterUnlock(bool on);

// ShowWindow's report of a window that went from one state to another. With the
// option on, a lock window minimised after it was restored (an unlock) is asked
// to close; the program honours that while minimised, destroys
// its window and ends with its normal exit code.
void WindowStateChanged(HWND hWnd, WindowState from, WindowState to);

}  // namespace platform
