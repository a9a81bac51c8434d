/*
 * Covers the screen with an override-redirect window that takes the focus and the pointer, then
 * turns the X events that reach it into a list of words. The window must be exposed before it asks
 * for the focus, and takeFocus ends by emptying the event queue, so that the list holds only what
 * came later. untilScreenWindowMapped reads the events of this one connection in order and returns
 * at the first map of another window that covers the screen, or at the limit.
 */
#include "grab_watch.h"

#include <X11/Xlib.h>
#include <poll.h>

namespace e2e {

namespace {
Display* D(void* d) { return static_cast<Display*>(d); }
// A window mapped and gone before it is looked at is no error of the watch's.
int IgnoreError(Display*, XErrorEvent*) { return 0; }
}  // namespace

GrabWatch::GrabWatch(const std::string& display) {
  display_ = XOpenDisplay(display.c_str());
  if (!display_) return;
  Display* d = D(display_);
  XSetErrorHandler(IgnoreError);
  const Window root = DefaultRootWindow(d);
  const int w = DisplayWidth(d, DefaultScreen(d)), h = DisplayHeight(d, DefaultScreen(d));
  XSetWindowAttributes attrs{};
  attrs.override_redirect = True;
  attrs.background_pixel = 0x203040;
  attrs.event_mask = FocusChangeMask | EnterWindowMask | LeaveWindowMask | ExposureMask;
  own_ = XCreateWindow(d, root, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), 0, CopyFromParent,
                       InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel | CWEventMask, &attrs);
  XSelectInput(d, root, SubstructureNotifyMask);
  XMapRaised(d, own_);
  // Viewable before the focus can go to it.
  for (XEvent e;;) {
    XWindowEvent(d, own_, ExposureMask, &e);
    if (e.type == Expose) break;
  }
  XWarpPointer(d, None, own_, 0, 0, 0, 0, w / 2, h / 2);
  ready_ = takeFocus();
}

bool GrabWatch::takeFocus() {
  Display* d = D(display_);
  XSetInputFocus(d, own_, RevertToPointerRoot, CurrentTime);
  // The round trip makes the server handle the focus request and brings the events it caused into
  // the queue, where the loop below can drop them.
  XSync(d, False);
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(d, &focus, &revert);
  // What came while taking the focus and the pointer is no one else's doing.
  while (XPending(d)) {
    XEvent e;
    XNextEvent(d, &e);
  }
  return focus == own_;
}

GrabWatch::~GrabWatch() {
  if (display_) XCloseDisplay(D(display_));
}

std::vector<std::string> GrabWatch::untilScreenWindowMapped(std::chrono::milliseconds limit) {
  std::vector<std::string> seen;
  if (!display_) return seen;
  Display* d = D(display_);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (!XPending(d)) {
      // Xlib may already hold events it has read from the socket, so XPending is asked before this
      // wait; the 10 ms bound brings the loop back to its deadline.
      pollfd p{ConnectionNumber(d), POLLIN, 0};
      poll(&p, 1, 10);
      continue;
    }
    XEvent e;
    XNextEvent(d, &e);
    switch (e.type) {
      case FocusOut:
        // Another client's keyboard grab sends FocusOut in mode NotifyGrab although the focus
        // window stays the same; a real change of focus carries a different mode.
        seen.push_back(e.xfocus.mode == NotifyGrab ? "keyboard grabbed" : "focus moved");
        break;
      case LeaveNotify:
        seen.push_back(e.xcrossing.mode == NotifyGrab ? "pointer grabbed" : "pointer left");
        break;
      case MapNotify: {
        if (e.xmap.window == own_) break;
        // At once, as a client that acts on the map would; undone at once.
        const bool keyboard =
            XGrabKeyboard(d, own_, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
        if (keyboard) XUngrabKeyboard(d, CurrentTime);
        const bool pointer =
            XGrabPointer(d, own_, False, 0, GrabModeAsync, GrabModeAsync, None, None, CurrentTime) == GrabSuccess;
        if (pointer) XUngrabPointer(d, CurrentTime);
        XWindowAttributes a{};
        // On a 1280 x 1024 screen, a window of that size passes at (0, 0) and fails at (10, 0).
        // One destroyed already fails the query and counts as merely mapped.
        const bool screen = XGetWindowAttributes(d, e.xmap.window, &a) && a.x <= 0 && a.y <= 0 &&
                            a.x + a.width >= DisplayWidth(d, DefaultScreen(d)) &&
                            a.y + a.height >= DisplayHeight(d, DefaultScreen(d));
        if (!screen) {
          seen.push_back("mapped");
          break;
        }
        if (keyboard) seen.push_back("watch took the keyboard");
        if (pointer) seen.push_back("watch took the pointer");
        seen.push_back("screen window mapped");
        return seen;
      }
      default: break;
    }
  }
  return seen;
}

}  // namespace e2e
