// Only the keyboard and the pointer type and press. Any client may send any of our
// windows a key or button event of its own making (SendEvent); the server marks
// it as sent, and such an event is never taken: not by the lock, its boxes or
// dialogs, nor by any window of the program while it is unlocked. Nothing
// legitimate sends them: window managers send none, Qt's input methods do not
// come through X events, and tools that drive the input for a person (XTEST)
// make real events. The server refuses to send XInput2 events at all.
#pragma once

namespace platform::qt {

// Installs the filter on the application; called before any window shows.
void DropSyntheticInput();

}  // namespace platform::qt
