// The lock of a program started locked, taken ahead of it by the desktop start-up
// before anything else starts (the program's own start reads its settings, shows
// an icon, may ask with a message box and compute its frames first): the input is
// held at once, and the program's first lock window covers the screen as soon as
// it exists, whatever state the program gives it meanwhile. The program's own
// restore then finds it locked; should its message loop start without one, the
// early lock ends and the window takes the state the program gave it.
#pragma once

namespace platform {

// The command line holds the program's option of this lower-case letter: the
// letter in either case right after a '-' or '/', as the program reads its options.
bool HasProgramOption(const char* cmdLine, char letter);

// The command line asks the program to start locked (-o).
bool StartsLocked(const char* cmdLine);

// Takes the input now, for the lock window to come. When it cannot be had nothing
// happens: the program's own restore tries again and says why.
void LockAhead();

}  // namespace platform
