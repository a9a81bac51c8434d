// A plain popup window for tests that need a window of the layer (a drawing
// context, an owner) without the lock window's start-up.
#pragma once
#include "platform/win.h"

namespace nkvl_test {

// Null when the window cannot be made.
HWND MakeTestWindow(int width, int height, DWORD exStyle = 0);

}  // namespace nkvl_test
