// The frames a window manager put the program's own windows in (a box, a dialog,
// the icon's tile). When such a window goes, the window manager takes its frame
// away in its own time; until then the frame shows its border and, having no
// background of its own, what the window last showed: the lock's reminder, with
// the password in clear. The lock's picture of the desktop is taken only once
// every such frame has left the screen.
#pragma once
#include <chrono>

namespace platform::qt {

// Notes from now on the frames the program's windows are put in; called before
// any window shows.
void WatchFrames();

// Returns once no frame of a window of ours that no longer shows is on the screen,
// and everything the program sent before has been handled. A frame still there
// after `patience` (a slow or stopped window manager) is unmapped here: the window
// it held is gone or withdrawn already.
void AwaitFramesGone(std::chrono::milliseconds patience);

}  // namespace platform::qt
