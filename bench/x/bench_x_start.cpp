// Start-up figures of the lock on private X servers, each beside another program
// on the same server, all runs interleaved (bench/x/startup.sh starts the servers
// and installs the other screen lock):
//   start -> grabs held     a start locked (-o) until both the keyboard and the
//                           pointer grab are taken, against "i3lock -n"
//   start -> covered        the same starts, until a window covers the screen
//   double click -> covered a start's first lock, from the double click on its icon,
//                           against one "xwd -root" of the same screen
//   resident memory         of the program locked (started so, or from its icon)
//                           and iconic; its shared-memory segments beside
// The times are seen from a window of our own that covers the screen and has the
// focus and the pointer: a grab taken elsewhere takes the focus and the pointer
// from it in grab mode, and a window over it obscures it. Only a pointer grab
// taken once the pointer is over the other program's window is asked for, once
// its keyboard grab is seen (a probe that fails at once when it holds the pointer).
// Every figure: the median of the runs, with the least and the most.
//   bench_x_start RUNS DISPLAY...    (one server per screen size)
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "x_client.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr char kTitle[] = "Windows K.V.L";     // the lock window and its icon
constexpr char kBoxTitle[] = "Windows Korvel";  // the pattern message of a first start
constexpr unsigned long kBackground = 0x204060;
constexpr auto kLimit = 10s;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A field of /proc/<pid>/status in kB, or of every SYSV segment of its smaps summed.
long StatusKb(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  return -1;
}
long SharedSegmentsKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
  long kb = 0;
  bool segment = false;
  for (std::string line; std::getline(in, line);) {
    if (line.find("SYSV") != std::string::npos) segment = true;
    if (segment && line.rfind("Size:", 0) == 0) {
      kb += std::stol(line.substr(5));
      segment = false;
    }
  }
  return kb;
}

// Our window over the whole screen of one server, with the focus and the pointer.
class Watch {
 public:
  explicit Watch(const std::string& display) : d_(XOpenDisplay(display.c_str())) {
    if (!d_) return;
    const int s = DefaultScreen(d_);
    width_ = DisplayWidth(d_, s);
    height_ = DisplayHeight(d_, s);
    XSetWindowAttributes a{};
    a.background_pixel = kBackground;
    a.event_mask = FocusChangeMask | LeaveWindowMask | VisibilityChangeMask;
    w_ = XCreateWindow(d_, DefaultRootWindow(d_), 0, 0, static_cast<unsigned>(width_), static_cast<unsigned>(height_),
                       0, CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &a);
    XMapRaised(d_, w_);
    XSync(d_, False);
  }
  ~Watch() {
    if (d_) XCloseDisplay(d_);
  }
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;
  bool usable() const { return d_ != nullptr; }
  std::string size() const { return std::to_string(width_) + "x" + std::to_string(height_); }

  // Ours again: focused, the pointer in it (on top too, unless another window must
  // stay above it), and what came before forgotten.
  void ready(bool raise = true) {
    if (raise) XRaiseWindow(d_, w_);
    XSetInputFocus(d_, w_, RevertToParent, CurrentTime);
    XWarpPointer(d_, None, w_, 0, 0, 0, 0, width_ / 2, height_ / 2);
    XSync(d_, False);
    std::this_thread::sleep_for(50ms);
    while (XPending(d_)) {
      XEvent e;
      XNextEvent(d_, &e);
    }
  }

  struct Seen {
    std::optional<Clock::time_point> keyboard, pointer, covered;
    bool grabs() const { return keyboard && pointer; }
  };
  // What the started program does to our window, until the conditions hold or
  // the limit passes.
  Seen watch(bool grabs, bool cover) {
    Seen seen;
    bool pointerLeft = false;  // to a window of the program
    const auto deadline = Clock::now() + kLimit;
    while ((grabs && !seen.grabs()) || (cover && !seen.covered)) {
      if (grabs && seen.keyboard && !seen.pointer && pointerLeft) {
        if (pointerHeld()) {
          seen.pointer = Clock::now();
          continue;
        }
        std::this_thread::sleep_for(1ms);
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) break;
      if (!XPending(d_)) {
        pollfd p{ConnectionNumber(d_), POLLIN, 0};
        poll(&p, 1, static_cast<int>(left));
        if (!XPending(d_)) continue;
      }
      XEvent e;
      XNextEvent(d_, &e);
      const auto now = Clock::now();
      if (e.type == FocusOut && e.xfocus.mode == NotifyGrab && !seen.keyboard) seen.keyboard = now;
      if (e.type == LeaveNotify && e.xcrossing.mode == NotifyGrab && !seen.pointer) seen.pointer = now;
      if (e.type == LeaveNotify && e.xcrossing.mode == NotifyNormal) pointerLeft = true;
      if (e.type == VisibilityNotify && e.xvisibility.state == VisibilityFullyObscured && !seen.covered)
        seen.covered = now;
    }
    return seen;
  }

 private:
  bool pointerHeld() {
    const int status = XGrabPointer(d_, DefaultRootWindow(d_), False, ButtonPressMask, GrabModeAsync, GrabModeAsync,
                                    None, None, CurrentTime);
    if (status == GrabSuccess) XUngrabPointer(d_, CurrentTime);
    XSync(d_, False);
    return status == AlreadyGrabbed;
  }

  Display* d_;
  Window w_ = 0;
  int width_ = 0, height_ = 0;
};

struct Samples {
  std::vector<double> values;
  void add(double v) { values.push_back(v); }
  std::string text(const char* unit) const {
    if (values.empty()) return "-";
    std::vector<double> v = values;
    std::sort(v.begin(), v.end());
    const double median = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    char out[96];
    std::snprintf(out, sizeof out, "%.1f (%.1f-%.1f) %s", median, v.front(), v.back(), unit);
    return out;
  }
  double median() const {
    std::vector<double> v = values;
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  }
};

// One server: our window, a client to find and press the icon, the program's own
// Windows directory with its pattern file made, and the figures.
class Server {
 public:
  explicit Server(std::string display) : display_(std::move(display)), watch_(display_) {
    setenv("DISPLAY", display_.c_str(), 1);
    x_ = std::make_unique<e2e::XClient>();
    char dir[] = "/tmp/nkvl-start-XXXXXX";
    if (mkdtemp(dir)) dir_ = dir;
  }
  ~Server() {
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  bool usable() const { return watch_.usable() && x_->connected() && !dir_.empty(); }
  std::string size() const { return watch_.size(); }

  // The first start asks before it computes the frames into the pattern file.
  bool prepare() {
    auto first = program({"-o"});
    // Locked at once, it asks over the lock: Return goes to the box once it has the focus.
    if (!eventually([&] {
          const auto boxes = x_->viewableWindows(kBoxTitle);
          return !boxes.empty() && x_->focusWindow() == boxes.front().id;
        }))
      return false;
    x_->key(XK_Return);
    const std::string pattern = dir_ + "/nkvlbmp.dat";
    return eventually([&] {
      std::error_code e;
      return std::filesystem::file_size(pattern, e) == 109237u;
    });
  }

  // A start locked: the grabs, the cover, and the memory once locked.
  void lockedStart() {
    watch_.ready();
    const auto t0 = Clock::now();
    auto app = program({"-o"});
    const Watch::Seen seen = watch_.watch(true, true);
    if (seen.grabs()) grabsOurs.add(Ms(std::max(*seen.keyboard, *seen.pointer) - t0));
    if (seen.covered) coverOurs.add(Ms(*seen.covered - t0));
    std::this_thread::sleep_for(500ms);  // settled, the start-up done
    lockedKb.add(static_cast<double>(StatusKb(app->pid(), "VmRSS")));
    segmentsKb.add(static_cast<double>(SharedSegmentsKb(app->pid())));
  }

  void otherLockStart() {
    watch_.ready();
    const auto t0 = Clock::now();
    e2e::ChildProcess other("/usr/bin/i3lock", {{"DISPLAY", display_}}, {"-n"});
    const Watch::Seen seen = watch_.watch(true, true);
    if (seen.grabs()) grabsOther.add(Ms(std::max(*seen.keyboard, *seen.pointer) - t0));
    if (seen.covered) coverOther.add(Ms(*seen.covered - t0));
  }

  // A start as an icon, then its first lock from a double click on it.
  void iconLock() {
    watch_.ready();
    auto app = program({});
    std::optional<e2e::WindowInfo> icon;
    if (!eventually([&] {
          for (const e2e::WindowInfo& w : x_->viewableWindows(kTitle))
            if (w.width < 200) icon = w;
          return icon.has_value();
        }))
      return;
    std::this_thread::sleep_for(500ms);
    iconicKb.add(static_cast<double>(StatusKb(app->pid(), "VmRSS")));
    watch_.ready(false);  // the icon stays above
    const auto t0 = Clock::now();
    x_->doubleClick(icon->x + icon->width / 2, icon->y + icon->height / 2);
    const Watch::Seen seen = watch_.watch(false, true);
    if (seen.covered) clickCover.add(Ms(*seen.covered - t0));
  }

  void screenshot() {
    const auto t0 = Clock::now();
    e2e::ChildProcess xwd("/usr/bin/xwd", {{"DISPLAY", display_}}, {"-root", "-silent", "-out", "/dev/null"});
    if (xwd.waitForExit(kLimit) == 0) xwdMs.add(Ms(Clock::now() - t0));
  }

  void forget() {
    for (Samples* s : {&grabsOurs, &grabsOther, &coverOurs, &coverOther, &clickCover, &xwdMs, &lockedKb, &segmentsKb,
                       &iconicKb})
      s->values.clear();
  }

  Samples grabsOurs, grabsOther, coverOurs, coverOther, clickCover, xwdMs, lockedKb, segmentsKb, iconicKb;

 private:
  std::unique_ptr<e2e::ChildProcess> program(const std::vector<std::string>& args) {
    return std::make_unique<e2e::ChildProcess>(
        NKVL_PROGRAM,
        std::map<std::string, std::string>{{"DISPLAY", display_},
                                           {"NKVL_WINDIR", dir_},
                                           {"QT_QPA_PLATFORM", "xcb"},
                                           {"SDL_AUDIODRIVER", "dummy"}},
        args);
  }
  template <class F>
  bool eventually(F condition) {
    const auto deadline = Clock::now() + 30s;
    while (!condition()) {
      if (Clock::now() >= deadline) return false;
      std::this_thread::sleep_for(10ms);
    }
    return true;
  }

  std::string display_;
  Watch watch_;
  std::unique_ptr<e2e::XClient> x_;
  std::string dir_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_x_start RUNS DISPLAY...\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  std::vector<std::unique_ptr<Server>> servers;
  for (int i = 2; i < argc; ++i) {
    servers.push_back(std::make_unique<Server>(argv[i]));
    if (!servers.back()->usable() || !servers.back()->prepare()) {
      std::fprintf(stderr, "bench_x_start: %s is not usable (no server, or the first start failed)\n", argv[i]);
      return 1;
    }
  }
  // Interleaved: every kind of run on every server in turn, round after round; the
  // first round warms the caches and is not counted.
  for (int round = 0; round <= runs; ++round) {
    for (auto& s : servers) {
      s->lockedStart();
      s->otherLockStart();
      s->iconLock();
      s->screenshot();
      if (round == 0) s->forget();
    }
  }

  std::printf("%-34s", "");
  for (auto& s : servers) std::printf("%-28s", s->size().c_str());
  std::printf("\n");
  const auto row = [&](const char* name, Samples Server::*field, const char* unit) {
    std::printf("%-34s", name);
    for (auto& s : servers) std::printf("%-28s", ((*s).*field).text(unit).c_str());
    std::printf("\n");
  };
  const auto ratio = [&](const char* name, Samples Server::*ours, Samples Server::*theirs) {
    std::printf("%-34s", name);
    for (auto& s : servers) std::printf("%-28.2f", ((*s).*ours).median() / ((*s).*theirs).median());
    std::printf("\n");
  };
  row("-o start -> grabs held", &Server::grabsOurs, "ms");
  row("i3lock -n start -> grabs held", &Server::grabsOther, "ms");
  ratio("  ratio (medians)", &Server::grabsOurs, &Server::grabsOther);
  row("-o start -> covered", &Server::coverOurs, "ms");
  row("i3lock -n start -> covered", &Server::coverOther, "ms");
  ratio("  ratio (medians)", &Server::coverOurs, &Server::coverOther);
  row("icon double click -> covered", &Server::clickCover, "ms");
  row("xwd -root", &Server::xwdMs, "ms");
  ratio("  ratio (medians)", &Server::clickCover, &Server::xwdMs);
  row("resident, locked (-o)", &Server::lockedKb, "kB");
  row("  shared segments attached", &Server::segmentsKb, "kB");
  row("resident, iconic", &Server::iconicKb, "kB");
  if (servers.size() >= 2) {
    const double frame = 4.0 * 3840 * 2160 / 1024;  // one 3840x2160 frame in kB
    std::printf("locked, last screen minus first: %.0f kB = %.2f x one 3840x2160 frame\n",
                servers.back()->lockedKb.median() - servers.front()->lockedKb.median(),
                (servers.back()->lockedKb.median() - servers.front()->lockedKb.median()) / frame);
    std::printf("iconic, last screen minus first: %.0f kB\n",
                servers.back()->iconicKb.median() - servers.front()->iconicKb.median());
  }
  return 0;
}
