// Why the screen stayed unlocked, said to whoever asked: a box for the user at the
// screen, or stderr and exit code 1 for a start that asked to be locked.
#pragma once
#include "platform/core/backend.h"
#include "platform/types.h"

namespace platform {

void ReportLockFailure(HWND hWnd, LockFailure failure);

}  // namespace platform
