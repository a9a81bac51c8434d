#include "grab_watch.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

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

void GrabWatch::tryGrabs(std::vector<std::string>& seen, const std::string& when) {
  Display* d = D(display_);
  // At once, as a client that acts on what it saw would; undone at once.
  if (XGrabKeyboard(d, own_, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess) {
    XUngrabKeyboard(d, CurrentTime);
    seen.push_back("watch took the keyboard" + when);
  }
  if (XGrabPointer(d, own_, False, 0, GrabModeAsync, GrabModeAsync, None, None, CurrentTime) == GrabSuccess) {
    XUngrabPointer(d, CurrentTime);
    seen.push_back("watch took the pointer" + when);
  }
}

std::vector<std::string> GrabWatch::until(const std::string& last, std::chrono::milliseconds limit) {
  std::vector<std::string> seen;
  if (!display_) return seen;
  Display* d = D(display_);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (!XPending(d)) {
      pollfd p{ConnectionNumber(d), POLLIN, 0};
      poll(&p, 1, 10);
      continue;
    }
    XEvent e;
    XNextEvent(d, &e);
    switch (e.type) {
      case FocusOut:
        seen.push_back(e.xfocus.mode == NotifyGrab ? "keyboard grabbed" : "focus moved");
        break;
      case LeaveNotify:
        seen.push_back(e.xcrossing.mode == NotifyGrab ? "pointer grabbed" : "pointer left");
        break;
      case DestroyNotify:
        if (!held_ || e.xdestroywindow.window != held_) break;
        tryGrabs(seen, " at the close");
        seen.push_back("connection closed");
        if (last == seen.back()) return seen;
        break;
      case MapNotify: {
        if (e.xmap.window == own_) break;
        std::vector<std::string> grabs;
        tryGrabs(grabs, "");
        XWindowAttributes a{};
        const bool screen = XGetWindowAttributes(d, e.xmap.window, &a) && a.x <= 0 && a.y <= 0 &&
                            a.x + a.width >= DisplayWidth(d, DefaultScreen(d)) &&
                            a.y + a.height >= DisplayHeight(d, DefaultScreen(d));
        if (!screen) {
          seen.push_back("mapped");
          break;
        }
        seen.insert(seen.end(), grabs.begin(), grabs.end());
        seen.push_back("screen window mapped");
        if (last == seen.back()) return seen;
        break;
      }
      default: break;
    }
  }
  return seen;
}

namespace {

// The setup reply's fields that the connection needs, at their offsets.
template <typename T>
T At(const std::vector<unsigned char>& b, std::size_t at) {
  T v{};
  if (at + sizeof v <= b.size()) std::memcpy(&v, b.data() + at, sizeof v);
  return v;
}

bool WriteAll(int fd, const void* data, std::size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  while (n > 0) {
    const ssize_t w = write(fd, p, n);
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

bool ReadAll(int fd, void* data, std::size_t n) {
  auto* p = static_cast<unsigned char*>(data);
  while (n > 0) {
    pollfd w{fd, POLLIN, 0};
    if (poll(&w, 1, 10000) != 1) return false;
    const ssize_t r = read(fd, p, n);
    if (r <= 0) return false;
    p += r;
    n -= static_cast<std::size_t>(r);
  }
  return true;
}

}  // namespace

HeldConnection::HeldConnection(const std::string& display) {
  // ":N" on its local socket; the test's servers ask for no authorisation.
  const std::string path = "/tmp/.X11-unix/X" + display.substr(display.find(':') + 1);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0 || connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return;

  // The connection setup, in this machine's byte order, protocol 11.0, no authorisation.
  const std::uint16_t one = 1;
  unsigned char setup[12] = {};
  setup[0] = *reinterpret_cast<const unsigned char*>(&one) ? 'l' : 'B';
  const std::uint16_t major = 11;
  std::memcpy(setup + 2, &major, 2);
  unsigned char head[8];
  if (!WriteAll(fd_, setup, sizeof setup) || !ReadAll(fd_, head, sizeof head) || head[0] != 1) return;
  std::uint16_t more = 0;  // the rest of the reply, in words of four bytes
  std::memcpy(&more, head + 6, 2);
  std::vector<unsigned char> reply(8 + 4 * static_cast<std::size_t>(more));
  std::memcpy(reply.data(), head, sizeof head);
  if (!ReadAll(fd_, reply.data() + 8, reply.size() - 8)) return;
  const auto idBase = At<std::uint32_t>(reply, 12);
  const std::size_t vendor = At<std::uint16_t>(reply, 24), formats = At<std::uint8_t>(reply, 29);
  const auto root = At<std::uint32_t>(reply, 40 + (vendor + 3) / 4 * 4 + 8 * formats);

  // CreateWindow: an input-only 1x1 child of the first root, then GetInputFocus,
  // whose reply (not an error) says the window is there.
  unsigned char create[32] = {1, 0};
  const std::uint16_t words = 8, size = 1, inputOnly = 2;
  const std::uint32_t id = idBase | 1;
  std::memcpy(create + 2, &words, 2);
  std::memcpy(create + 4, &id, 4);
  std::memcpy(create + 8, &root, 4);
  std::memcpy(create + 16, &size, 2);
  std::memcpy(create + 18, &size, 2);
  std::memcpy(create + 22, &inputOnly, 2);
  unsigned char focus[4] = {43, 0};
  const std::uint16_t oneWord = 1;
  std::memcpy(focus + 2, &oneWord, 2);
  unsigned char answer[32];
  if (!WriteAll(fd_, create, sizeof create) || !WriteAll(fd_, focus, sizeof focus) ||
      !ReadAll(fd_, answer, sizeof answer) || answer[0] != 1)
    return;
  window_ = id;
}

int HeldConnection::inheritable() {
  if (given_ < 0 && fd_ >= 0) given_ = fcntl(fd_, F_DUPFD, 10);  // not closed on exec
  return given_;
}

void HeldConnection::release() {
  for (int* fd : {&fd_, &given_})
    if (*fd >= 0) {
      close(*fd);
      *fd = -1;
    }
}

HeldConnection::~HeldConnection() { release(); }

}  // namespace e2e
