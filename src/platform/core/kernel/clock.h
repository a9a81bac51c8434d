// The kernel's clock, and the one thing it does for the window manager above it:
// what was drawn is on the screen before Sleep waits. The kernel knows no windows;
// the window manager hands it the task once it has windows.
#pragma once

namespace platform {

// The task every Sleep runs before it waits; null (as at the start) for none.
void SetBeforeSleep(void (*task)());

}  // namespace platform
