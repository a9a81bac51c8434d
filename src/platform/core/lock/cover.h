// The start-up's --hide-desktop: a lock covers the screen in black instead of
// showing the desktop as it was when it locked, so nothing of the desktop is read
// into it or shown.
#pragma once

namespace platform {

void SetHideDesktop(bool on);
bool HidesDesktop();

}  // namespace platform
