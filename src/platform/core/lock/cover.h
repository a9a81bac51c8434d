// The start-up's --hide-desktop: a lock covers the screen in black instead of
// showing the desktop as it was when it locked, so nothing of the desktop is read
// into it or shown.
#pragma once

namespace platform {

void SetHideDesktop(bool on);
bool HidesDesktop();

// The command line holds the program's option of this lower-case letter: the
// letter in either case right after a '-' or '/', as the program reads its options
// (the start-up refuses -t with --hide-desktop).
bool HasProgramOption(const char* cmdLine, char letter);

}  // namespace platform
