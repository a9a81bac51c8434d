// The desktop session around the program: the X11 platform whatever
// QT_QPA_PLATFORM says, no death by the terminal's signals, and SIGTERM turned
// into an event that the back end's loop reads.
#pragma once

namespace platform::qt {

// Called in main before the QApplication is made. Selects Qt's xcb platform;
// ignores SIGHUP, SIGINT, SIGQUIT (the terminal that started the program closes or
// is typed at), SIGTSTP, SIGTTIN, SIGTTOU (a stopped lock would hold the grabs
// and take no password) and SIGPIPE (stderr on a pipe whose reader has gone: a
// write fails instead of ending the lock); SIGTERM makes TerminationFd readable.
void PrepareSession();

// Readable once SIGTERM has come; -1 before PrepareSession.
int TerminationFd();

// A Wayland session (WAYLAND_DISPLAY set, or XDG_SESSION_TYPE=wayland): an X client
// cannot lock it, since the native Wayland clients never see its grabs.
bool WaylandSession();

}  // namespace platform::qt
