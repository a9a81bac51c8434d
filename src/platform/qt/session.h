// The desktop session around the program: the X11 platform whatever
// QT_QPA_PLATFORM says, no death by another's signal, and SIGTERM turned into an
// event that the back end's loop reads.
#pragma once
#include <xcb/xcb.h>

#include <chrono>

namespace platform::qt {

// Called in main before the QApplication is made. Selects Qt's xcb platform;
// ignores every signal that would end the program but SIGTERM (the terminal's,
// SIGPIPE for stderr on a pipe whose reader has gone, SIGUSR1, the timers' ...:
// process_guard.h); SIGTERM makes TerminationFd readable. Keeps the toolkit off
// any session bus. Ends the process with 1 and the reason on stderr when its
// limits leave too little for a lock that holds.
void PrepareSession();

// The connection main opened to check the display, kept until Qt has its own: a
// start locked takes the keyboard and the pointer on it (on the root of its
// screen) long before Qt is up (its plugins, its connection's set-up, the keyboard
// map). HoldInputEarly says whether both are held (else none is). EndStartConnection
// closes it, its grabs let go once the server has handled that, and says whether
// it held them: Qt's connection then takes them at once.
void KeepStartConnection(xcb_connection_t* connection, int screenNumber);
bool HoldInputEarly(std::chrono::milliseconds patience);
bool EndStartConnection();

// Readable once SIGTERM has come; -1 before PrepareSession.
int TerminationFd();

// A Wayland session (WAYLAND_DISPLAY set, or XDG_SESSION_TYPE=wayland): an X client
// cannot lock it, since the native Wayland clients never see its grabs.
bool WaylandSession();

}  // namespace platform::qt
