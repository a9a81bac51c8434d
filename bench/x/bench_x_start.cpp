// Start-up figures of the lock beside other screen lockers, on private X servers
// of several sizes, every kind of run on every server in turn, round after round
// (bench/x/startup.sh starts the servers and installs the other lockers):
//   start -> grabs held     a locked start until both the keyboard and the pointer
//                           grab are taken
//   start -> covered        the same starts, until a window covers the screen
//   longest stall           the longest round trip to the server that another
//                           client saw during the start (from the launch until
//                           300 ms after the cover), beside the longest one
//                           while nothing starts (what the machine's load
//                           gives) and one full-screen shared-memory copy;
//                           then what each start adds to the floor of its own
//                           round (the probe runs at a raised priority where
//                           the system allows it, so that less of the floor is
//                           its own waiting for a processor)
//   memory, locked          what the locker holds once locked: its resident pages,
//                           and the System V shared segments whole (the X server
//                           writes those for it, so the resident size alone would
//                           miss them), the processes it started counted too (ours:
//                           the keeper and the program); the keeper alone beside
//   double click -> covered our first lock from the icon, against one "xwd -root"
//   memory, iconic          ours as an icon
// The times are seen from a window of our own that covers the screen and has the
// focus and the pointer: a grab taken elsewhere takes the focus and the pointer
// from it in grab mode, and a window over it obscures it. Only a pointer grab
// taken once the pointer is over the other program's window is asked for, once
// its keyboard grab is seen (a probe that fails at once when it holds the pointer).
// Every figure: the median of the runs, the least and the most, and its ratio to
// the fastest (or smallest) locker's median on that server.
//   bench_x_start RUNS DISPLAY... -- NAME=PATH[ ARG...]...
// Each locker after "--" is started as PATH with the arguments; a path ending in
// "/nkvl" is started as this program is (its own Windows directory, -o given).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/keysym.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ipc.h>
#include <sys/resource.h>
#include <sys/shm.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "first_start.h"
#include "desktop.h"
#include "lockers.h"
#include "timing.h"
#include "x_client.h"

namespace {

using bench::Clock;
using bench::Ms;
using bench::Samples;
using namespace std::chrono_literals;

constexpr char kTitle[] = "Windows K.V.L";     // the lock window and its icon
constexpr unsigned long kBackground = 0x204060;
constexpr auto kLimit = 10s;
constexpr auto kSettle = 300ms;  // after the cover: the rest of a start, still watched for stalls


// A client of its own that asks the server for a reply over and over: the longest
// wait for one between start and stop is the longest stall any client saw.
class StallProbe {
 public:
  static constexpr int kProbeNice = -10;
  explicit StallProbe(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr)) {}
  ~StallProbe() {
    stop();
    xcb_disconnect(c_);
  }
  StallProbe(const StallProbe&) = delete;
  StallProbe& operator=(const StallProbe&) = delete;
  bool usable() const { return xcb_connection_has_error(c_) == 0; }

  void start() {
    stop();
    longest_ = 0;
    running_ = true;
    thread_ = std::thread([this] {
      setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kProbeNice);  // best effort
      while (running_) {
        const auto t0 = Clock::now();
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
        longest_ = std::max(longest_.load(), Ms(Clock::now() - t0));
        std::this_thread::sleep_for(200us);
      }
    });
  }
  // The longest wait since start, in ms.
  double stop() {
    running_ = false;
    if (thread_.joinable()) thread_.join();
    return longest_;
  }

 private:
  xcb_connection_t* c_;
  std::thread thread_;
  std::atomic<bool> running_{false};
  std::atomic<double> longest_{0};
};

// One copy of the whole screen into shared memory that is already ours and the
// server's: what a snapshot costs the server at the least, in ms (median of 9).
std::optional<double> FrameCopyMs(Display* d) {
  if (!XShmQueryExtension(d)) return std::nullopt;
  const int s = DefaultScreen(d);
  XShmSegmentInfo shm{};
  XImage* image = XShmCreateImage(d, DefaultVisual(d, s), static_cast<unsigned>(DefaultDepth(d, s)), ZPixmap, nullptr,
                                  &shm, static_cast<unsigned>(DisplayWidth(d, s)),
                                  static_cast<unsigned>(DisplayHeight(d, s)));
  if (!image) return std::nullopt;
  std::optional<double> ms;
  shm.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * image->height, IPC_CREAT | 0600);
  if (shm.shmid >= 0) {
    shm.shmaddr = image->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
    shmctl(shm.shmid, IPC_RMID, nullptr);
    if (shm.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(d, &shm)) {
      Samples copies;
      for (int i = 0; i < 10; ++i) {
        XSync(d, False);
        const auto t0 = Clock::now();
        XShmGetImage(d, DefaultRootWindow(d), image, 0, 0, AllPlanes);
        if (i > 0) copies.add(Ms(Clock::now() - t0));  // the first one faults the pages in
      }
      ms = copies.median();
      XShmDetach(d, &shm);
      XSync(d, False);
    }
    if (shm.shmaddr && shm.shmaddr != reinterpret_cast<char*>(-1)) shmdt(shm.shmaddr);
  }
  image->data = nullptr;
  XDestroyImage(image);
  return ms;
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
  Display* display() const { return d_; }
  std::string size() const { return std::to_string(width_) + "x" + std::to_string(height_); }
  double pixels() const { return static_cast<double>(width_) * height_; }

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
        poll(&p, 1, static_cast<int>(std::min<long long>(left, grabs && seen.keyboard ? 1 : left)));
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


struct StartFigures {
  Samples grabs, covered, stall, excess, memoryKb, segmentsKb, ownKb;
  int failed = 0;
  void clear() {
    for (Samples* s : {&grabs, &covered, &stall, &excess, &memoryKb, &segmentsKb, &ownKb}) s->clear();
    failed = 0;
  }
};

// One server: our window, a client to find and press the icon, the program's own
// Windows directory with its pattern file made, and the figures.
class Server {
 public:
  Server(std::string display, const std::vector<Locker>& lockers)
      : display_(std::move(display)), watch_(display_), stall_(display_), lockers_(lockers) {
    starts.resize(lockers.size());
    setenv("DISPLAY", display_.c_str(), 1);
    x_ = std::make_unique<e2e::XClient>();
    char dir[] = "/tmp/nkvl-start-XXXXXX";
    if (mkdtemp(dir)) dir_ = dir;
    if (watch_.usable()) frameCopyMs = FrameCopyMs(watch_.display());
  }
  ~Server() {
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  bool usable() const { return watch_.usable() && stall_.usable() && x_->connected() && !dir_.empty(); }
  std::string size() const { return watch_.size(); }
  double pixels() const { return watch_.pixels(); }

  // The first start asks before it computes the frames into the pattern file.
  bool prepare(const std::string& program) {
    auto first = start(program, {"-o"});
    return AnswerFirstStart(*x_, dir_, 30s);
  }

  // A locked start of one locker: the grabs, the cover, the stall, the memory.
  void lockedStart(std::size_t which) {
    const Locker& l = lockers_[which];
    StartFigures& f = starts[which];
    watch_.ready();
    stall_.start();
    const auto t0 = Clock::now();
    auto app = start(l.path, l.args);
    const Watch::Seen seen = watch_.watch(true, true);
    if (seen.covered) std::this_thread::sleep_for(kSettle);
    const double stall = stall_.stop();
    if (!seen.grabs() || !seen.covered) {
      ++f.failed;
      return;
    }
    f.grabs.add(Ms(std::max(*seen.keyboard, *seen.pointer) - t0));
    f.covered.add(Ms(*seen.covered - t0));
    f.stall.add(stall);
    // What the start added to the load's own stalls of this round.
    if (!quietStall.values.empty()) f.excess.add(std::max(0.0, stall - quietStall.values.back()));
    long segments = 0;
    const long kb = MemoryKb(app->pid(), &segments);
    if (kb >= 0) {
      f.memoryKb.add(static_cast<double>(kb));
      f.segmentsKb.add(static_cast<double>(segments));
    }
    if (const long own = ResidentKb(app->pid()); own >= 0) f.ownKb.add(static_cast<double>(own));
  }

  // The longest round trip while nothing starts: the floor that the machine's
  // load gives every stall figure.
  void quiet() {
    watch_.ready();
    stall_.start();
    std::this_thread::sleep_for(kSettle);
    quietStall.add(stall_.stop());
  }

  // A start as an icon, then its first lock from a double click on it.
  void iconLock(const std::string& program) {
    watch_.ready();
    auto app = start(program, {});
    e2e::ProgramWindows windows(*x_, kTitle);
    std::optional<e2e::WindowInfo> icon;
    if (!e2e::Eventually([&] { return (icon = windows.icon()).has_value(); }, 30s)) return;
    std::this_thread::sleep_for(500ms);  // the rest of the start-up done
    const long kb = MemoryKb(app->pid());
    if (kb >= 0) iconicKb.add(static_cast<double>(kb));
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
    for (StartFigures& f : starts) f.clear();
    for (Samples* s : {&quietStall, &clickCover, &xwdMs, &iconicKb}) s->clear();
  }

  std::optional<double> frameCopyMs;
  std::vector<StartFigures> starts;  // one per locker
  Samples quietStall, clickCover, xwdMs, iconicKb;

 private:
  std::unique_ptr<e2e::ChildProcess> start(const std::string& path, const std::vector<std::string>& args) {
    return StartLocker(display_, dir_, path, args);
  }

  std::string display_;
  Watch watch_;
  StallProbe stall_;
  std::unique_ptr<e2e::XClient> x_;
  const std::vector<Locker>& lockers_;
  std::string dir_;
};

constexpr int kName = 36, kColumn = 34;

void Header(const std::vector<std::unique_ptr<Server>>& servers) {
  std::printf("%-*s", kName, "");
  for (auto& s : servers) std::printf("%-*s", kColumn, s->size().c_str());
  std::printf("\n");
}

// Each locker's figure on every server, with its ratio to the least median there.
void Rows(const char* title, const std::vector<Locker>& lockers, const std::vector<std::unique_ptr<Server>>& servers,
         Samples StartFigures::*figure, const char* unit, int decimals = 1) {
  std::printf("%s\n", title);
  for (std::size_t i = 0; i < lockers.size(); ++i) {
    std::printf("  %-*s", kName - 2, lockers[i].name.c_str());
    for (auto& s : servers) {
      std::optional<double> best;
      for (const StartFigures& f : s->starts)
        if (auto m = (f.*figure).median(); m && (!best || *m < *best)) best = m;
      const Samples& mine = s->starts[i].*figure;
      std::string cell = mine.text(unit, decimals);
      if (mine.median() && best && *best > 0) {
        char ratio[24];
        std::snprintf(ratio, sizeof ratio, " x%.2f", *mine.median() / *best);
        cell += ratio;
      }
      std::printf("%-*s", kColumn, cell.c_str());
    }
    std::printf("\n");
  }
}

void Row(const char* name, const std::vector<std::unique_ptr<Server>>& servers,
         const std::function<std::string(const Server&)>& cell) {
  std::printf("%-*s", kName, name);
  for (auto& s : servers) std::printf("%-*s", kColumn, cell(*s).c_str());
  std::printf("\n");
}

std::string Number(std::optional<double> v, const char* format) {
  if (!v) return "missing";
  char out[48];
  std::snprintf(out, sizeof out, format, *v);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> displays;
  std::vector<Locker> lockers;
  bool peers = false;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) {
      peers = true;
    } else if (!peers) {
      displays.emplace_back(argv[i]);
    } else if (auto l = ParseLocker(argv[i])) {
      if (l->ours() && l->args.empty()) l->args = {"-o"};  // this program, started locked
      lockers.push_back(*l);
    } else {
      std::fprintf(stderr, "bench_x_start: not NAME=PATH: %s\n", argv[i]);
      return 2;
    }
  }
  if (argc < 3 || displays.empty()) {
    std::fprintf(stderr, "usage: bench_x_start RUNS DISPLAY... -- NAME=PATH[ ARG...]...\n");
    return 2;
  }
  // This build's program comes first; it is also the one locked from its icon.
  lockers.insert(lockers.begin(), Locker{"nkvl -o", NKVL_PROGRAM, {"-o"}});
  const int runs = std::atoi(argv[1]);
  std::vector<std::unique_ptr<Server>> servers;
  for (const std::string& d : displays) {
    servers.push_back(std::make_unique<Server>(d, lockers));
    if (!servers.back()->usable() || !servers.back()->prepare(NKVL_PROGRAM)) {
      std::fprintf(stderr, "bench_x_start: %s is not usable (no server, or the first start failed)\n", d.c_str());
      return 1;
    }
  }
  // Interleaved: every kind of run on every server in turn, round after round; the
  // first round warms the caches and is not counted.
  for (int round = 0; round <= runs; ++round) {
    for (auto& s : servers) {
      s->quiet();
      for (std::size_t i = 0; i < lockers.size(); ++i) s->lockedStart(i);
      s->iconLock(NKVL_PROGRAM);
      s->screenshot();
      if (round == 0) s->forget();
    }
  }

  Header(servers);
  Rows("start -> grabs held", lockers, servers, &StartFigures::grabs, "ms");
  Rows("start -> covered", lockers, servers, &StartFigures::covered, "ms");
  Rows("longest stall of another client", lockers, servers, &StartFigures::stall, "ms");
  Row("  nothing started (the floor)", servers, [](const Server& s) { return s.quietStall.text("ms"); });
  Row("  one full-screen shared copy", servers, [](const Server& s) { return Number(s.frameCopyMs, "%.2f ms"); });
  const auto inCopies = [](Samples StartFigures::*figure) {
    return [figure](const Server& s) {
      const auto stall = (s.starts.front().*figure).median();
      return Number(stall && s.frameCopyMs ? std::optional<double>(*stall / *s.frameCopyMs) : std::nullopt, "%.2f");
    };
  };
  Row("  nkvl -o stall in copies", servers, inCopies(&StartFigures::stall));
  Rows("stall over the floor of its round", lockers, servers, &StartFigures::excess, "ms", 2);
  Row("  nkvl -o over the floor in copies", servers, inCopies(&StartFigures::excess));
  Rows("memory, locked (resident + shared segments)", lockers, servers, &StartFigures::memoryKb, "kB", 0);
  Row("  nkvl -o shared segments", servers, [](const Server& s) { return s.starts.front().segmentsKb.text("kB", 0); });
  Row("  nkvl -o, the keeper alone", servers, [](const Server& s) { return s.starts.front().ownKb.text("kB", 0); });
  Row("nkvl icon double click -> covered", servers, [](const Server& s) { return s.clickCover.text("ms"); });
  Row("xwd -root", servers, [](const Server& s) { return s.xwdMs.text("ms"); });
  Row("  ratio (medians)", servers, [](const Server& s) {
    const auto a = s.clickCover.median(), b = s.xwdMs.median();
    return Number(a && b ? std::optional<double>(*a / *b) : std::nullopt, "%.2f");
  });
  Row("nkvl memory, iconic", servers, [](const Server& s) { return s.iconicKb.text("kB", 0); });
  for (std::size_t i = 0; i < lockers.size(); ++i)
    for (auto& s : servers)
      if (s->starts[i].failed)
        std::printf("%s on %s: %d of %d starts did not take both grabs and cover the screen\n",
                    lockers[i].name.c_str(), s->size().c_str(), s->starts[i].failed, runs);
  // What the memory grows by from the first screen to the last, in frames of the
  // difference between them: about one (the lock's surface) when the pixels are
  // held once.
  if (servers.size() >= 2) {
    const Server &first = *servers.front(), &last = *servers.back();
    const double frameKb = 4 * (last.pixels() - first.pixels()) / 1024;
    const auto growth = [&](const Samples& a, const Samples& b) {
      const auto m = a.median(), n = b.median();
      return m && n ? Number(*n - *m, "%.0f kB") + " = " + Number((*n - *m) / frameKb, "%.2f") + " frames"
                    : std::string("missing");
    };
    std::printf("nkvl locked, %s minus %s: %s\n", last.size().c_str(), first.size().c_str(),
                growth(first.starts.front().memoryKb, last.starts.front().memoryKb).c_str());
    std::printf("nkvl iconic, %s minus %s: %s\n", last.size().c_str(), first.size().c_str(),
                growth(first.iconicKb, last.iconicKb).c_str());
  }
  return 0;
}
