#include "platform/qt/session.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>

#include "platform/core/kernel/process_guard.h"
#include "platform/qt/x11.h"

namespace platform::qt {
namespace {

int g_pipe[2] = {-1, -1};

struct StartConnection {
  xcb_connection_t* connection = nullptr;
  xcb_window_t root = XCB_NONE;
  bool held = false;
};
StartConnection g_start;

void OnTerminate(int) {
  // The interrupted code may be about to read errno, which write can change.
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

  // No signal but SIGTERM ends the program; none frees the screen.
  platform::IgnoreEndingSignals();
  if (const std::optional<std::string> refusal = platform::LimitRefusal()) {
    std::fputs(refusal->c_str(), stderr);
    std::exit(1);
  }
  // The toolkit would ask the session bus (its accessibility bridge, the tray)
  // and start one where there is none (dbus-launch): the lock asks no other
  // process, and this address is no bus at all. (Its tray then is the X11 one.)
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  unsetenv("AT_SPI_BUS_ADDRESS");

  if (g_pipe[0] >= 0 || pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction term{};
  term.sa_handler = OnTerminate;
  sigemptyset(&term.sa_mask);
  term.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &term, nullptr);
}

int TerminationFd() { return g_pipe[0]; }

void KeepStartConnection(xcb_connection_t* connection, int screenNumber) {
  EndStartConnection();
  auto it = xcb_setup_roots_iterator(xcb_get_setup(connection));
  // Number 1 takes one step, to the second screen; a number past the last leaves the root
  // XCB_NONE, and HoldInputEarly then returns false.
  for (; it.rem && screenNumber > 0; --screenNumber) xcb_screen_next(&it);
  g_start = {connection, it.rem ? it.data->root : xcb_window_t{XCB_NONE}, false};
}

bool HoldInputEarly(std::chrono::milliseconds patience) {
  if (!g_start.connection || g_start.root == XCB_NONE) return false;
  g_start.held = g_start.held ||
                 lock::x::GrabInput(g_start.connection, g_start.root, patience) == lock::x::GrabOutcome::Taken;
  return g_start.held;
}

bool EndStartConnection() {
  if (!g_start.connection) return false;
  const bool held = g_start.held;
  if (held) lock::x::UngrabInput(g_start.connection);  // answered: let go by the time this returns
  xcb_disconnect(g_start.connection);
  g_start = {};
  return held;
}

bool WaylandSession() {
  const char* display = std::getenv("WAYLAND_DISPLAY");
  const char* type = std::getenv("XDG_SESSION_TYPE");
  return (display && *display) || (type && std::strcmp(type, "wayland") == 0);
}

}  // namespace platform::qt
