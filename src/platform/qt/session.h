// The desktop session around the program: the X11 platform whatever
// QT_QPA_PLATFORM says, no death by the terminal's signals, and SIGTERM turned
// into an event that the back end's loop reads.
#pragma once
#include <xcb/xcb.h>

namespace platform::qt {

// Called in main before the QApplication is made. Selects Qt's xcb platform;
// ignores SIGHUP, SIGINT, SIGQUIT (the terminal that started the program closes or
// is typed at) and SIGTSTP, SIGTTIN, SIGTTOU (a stopped lock would hold the grabs
// and take no password); SIGTERM makes TerminationFd readable.
void PrepareSession();

// Readable once SIGTERM has come; -1 before PrepareSession.
int TerminationFd();

// A start locked takes the keyboard and the pointer on the connection that first
// checked the display (on the root of its screen number), long before the toolkit
// is up (its plugins, its own connection's set-up, the keyboard map): keeps the
// connection and says whether both grabs are held (else it holds none). EndEarlyInput lets them go, the server
// having handled it, just before the toolkit's connection takes them; what was
// typed meanwhile went to neither the lock nor another window.
bool HoldInputEarly(xcb_connection_t* connection, int screenNumber);
void EndEarlyInput();

// A Wayland session (WAYLAND_DISPLAY set, or XDG_SESSION_TYPE=wayland): an X client
// cannot lock it, since the native Wayland clients never see its grabs.
bool WaylandSession();

}  // namespace platform::qt
