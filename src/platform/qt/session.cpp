#include "platform/qt/session.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>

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
  const int saved = errno;
  const char byte = 't';
  // Non-blocking: a full pipe already says enough.
  [[maybe_unused]] const ssize_t n = write(g_pipe[1], &byte, 1);
  errno = saved;
}

constexpr int kFaults[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS};
struct sigaction g_faultBefore[std::size(kFaults)];

void OnFault(int sig, siginfo_t* info, void*) {
  // si_code <= 0: sent by a process (kill, sigqueue, tgkill), which no other can
  // forge into a fault's code. Ignored, abort() still ends the program: it sends
  // itself SIGABRT again with the default action.
  if (info->si_code <= 0) return;
  for (std::size_t i = 0; i < std::size(kFaults); ++i)
    if (kFaults[i] == sig) sigaction(sig, &g_faultBefore[i], nullptr);
  // Pending until this handler returns, then handled as before (the default, or a
  // sanitizer's report), at the faulting instruction.
  raise(sig);
}

}  // namespace

void PrepareSession() {
  // The lock needs X11's grabs; no other Qt platform can hold one.
  setenv("QT_QPA_PLATFORM", "xcb", 1);

  // Every signal that would end the program by default, bar SIGTERM (the session's
  // end) and the faults below: another process that sends one must not free the
  // screen. SIGXFSZ and SIGXCPU ignored make a limit a failed write or nothing.
  struct sigaction ignore{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                  SIGPROF, SIGIO, SIGXCPU, SIGXFSZ, SIGSTKFLT, SIGPWR})
    sigaction(sig, &ignore, nullptr);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaction(sig, &ignore, nullptr);

  if (g_pipe[0] >= 0 || pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  // Once: a fault signal that another process sends is dropped; the program's own
  // faults end it as they did before.
  struct sigaction fault{};
  fault.sa_sigaction = OnFault;
  sigemptyset(&fault.sa_mask);
  fault.sa_flags = SA_SIGINFO | SA_RESTART | SA_ONSTACK;
  for (std::size_t i = 0; i < std::size(kFaults); ++i) sigaction(kFaults[i], &fault, &g_faultBefore[i]);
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
  for (; it.rem && screenNumber > 0; --screenNumber) xcb_screen_next(&it);
  g_start = {connection, it.rem ? it.data->root : xcb_window_t{XCB_NONE}, false};
}

bool HoldInputEarly(std::chrono::milliseconds patience) {
  if (!g_start.connection || g_start.root == XCB_NONE) return false;
  g_start.held = g_start.held || x11::GrabInput(g_start.connection, g_start.root, patience) == x11::GrabOutcome::Taken;
  return g_start.held;
}

bool EndStartConnection() {
  if (!g_start.connection) return false;
  const bool held = g_start.held;
  if (held) x11::UngrabInput(g_start.connection);  // answered: let go by the time this returns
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
