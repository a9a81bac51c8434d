#include "platform/qt/session.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace platform::qt {
namespace {

int g_pipe[2] = {-1, -1};
xcb_connection_t* g_early = nullptr;

// The status of a grab, or -1 without a reply.
template <class Reply>
int Status(Reply* reply) {
  const int status = reply ? reply->status : -1;
  std::free(reply);
  return status;
}

void OnTerminate(int) {
  const int saved = errno;
  const char byte = 't';
  // Non-blocking: a full pipe already says enough.
  [[maybe_unused]] const ssize_t n = write(g_pipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

void PrepareSession() {
  // The lock needs X11's grabs; no other Qt platform can hold one.
  setenv("QT_QPA_PLATFORM", "xcb", 1);

  struct sigaction ignore{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU}) sigaction(sig, &ignore, nullptr);

  if (g_pipe[0] >= 0 || pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction term{};
  term.sa_handler = OnTerminate;
  sigemptyset(&term.sa_mask);
  term.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &term, nullptr);
}

int TerminationFd() { return g_pipe[0]; }

bool HoldInputEarly(xcb_connection_t* c, int screenNumber) {
  EndEarlyInput();
  auto it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (; it.rem && screenNumber > 0; --screenNumber) xcb_screen_next(&it);
  if (!it.rem) {
    xcb_disconnect(c);
    return false;
  }
  const xcb_screen_t* screen = it.data;
  g_early = c;
  const xcb_window_t root = screen->root;
  // Asked together: one round trip.
  const auto keyboard = xcb_grab_keyboard(c, 1, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
  const auto pointer = xcb_grab_pointer(c, 1, root, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE,
                                        XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, root, XCB_NONE, XCB_CURRENT_TIME);
  const bool held = Status(xcb_grab_keyboard_reply(c, keyboard, nullptr)) == XCB_GRAB_STATUS_SUCCESS &&
                    Status(xcb_grab_pointer_reply(c, pointer, nullptr)) == XCB_GRAB_STATUS_SUCCESS;
  if (!held) EndEarlyInput();
  return held;
}

void EndEarlyInput() {
  if (!g_early) return;
  xcb_ungrab_keyboard(g_early, XCB_CURRENT_TIME);
  std::free(xcb_request_check(g_early, xcb_ungrab_pointer_checked(g_early, XCB_CURRENT_TIME)));
  xcb_disconnect(g_early);
  g_early = nullptr;
}

bool WaylandSession() {
  const char* display = std::getenv("WAYLAND_DISPLAY");
  const char* type = std::getenv("XDG_SESSION_TYPE");
  return (display && *display) || (type && std::strcmp(type, "wayland") == 0);
}

}  // namespace platform::qt
