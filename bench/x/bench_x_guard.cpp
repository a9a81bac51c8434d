// How often another client's window is seen over the lock while that client
// fights it, against "i3lock -n" in the same run, on private X servers without
// the Composite extension (where the lock must raise itself again) and with it.
// Each loop runs for 5 s while the screen is looked at every 50 ms (100 looks):
//   raise   the attacker raises a window of its own (300x200) as fast as the server
//           takes it; a look counts when any pixel of that window shows. Beside the
//           looks (which hang on the order the server serves its clients in), the
//           share of the attacker's raises that found the lock back on top: the
//           lock had answered the raise before within one of the attacker's round
//           trips, so that this raise restacked the window again (without
//           Composite only)
//   lower   the attacker lowers the lock's window again and again (without
//           Composite the one among the root's children: the lock's full-screen
//           window or the one holding it), over a window of its own covering the
//           screen; a look counts when that window shows
//   unmap   the same, unmapping that window
//   destroy without Composite, the same destroying the topmost window that shows
//           among the root's children (the lock's, made again each time)
// Before the raise loop, without Composite: how long the lock takes to be back on
// top after one raise of another client's window, each raise waiting for the
// answer to the one before (2,000 a round; the median and the 90th percentile).
// Rounds alternate between the two locks; each figure is the sum over the rounds.
//   bench_x_guard [ROUNDS [LOOP]]   (LOOP: raise, lower, unmap or destroy; all without it;
//                                    bench/x/guard.sh installs i3lock)
// NKVL_BENCH_PROGRAM names another build of the program to measure (an older one,
// to compare).
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "attacker.h"
#include "child_process.h"
#include "first_start.h"
#include "x_client.h"
#include "xvfb_server.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using e2e::Attacker;

constexpr char kTitle[] = "Windows K.V.L";     // the lock window
constexpr std::uint32_t kHostile = 0xFF0000;
constexpr auto kLoop = 5s;
constexpr auto kEvery = 50ms;

template <class F>
bool Eventually(F condition, std::chrono::milliseconds limit = 30s) {
  const auto deadline = Clock::now() + limit;
  while (!condition()) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

enum class Loop { Raise, Lower, Unmap, Destroy };
constexpr Loop kLoops[] = {Loop::Raise, Loop::Lower, Loop::Unmap, Loop::Destroy};
const char* Name(Loop l) {
  return l == Loop::Raise ? "raise" : l == Loop::Lower ? "lower" : l == Loop::Unmap ? "unmap" : "destroy";
}

struct Count {
  int seen = 0, looks = 0;
  long raises = 0, answered = 0;  // the raise loop's raises, and those that found the lock on top
  std::vector<double> answers;    // µs from one raise to the lock back on top
};

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  const auto at = v.begin() + static_cast<std::ptrdiff_t>(p * static_cast<double>(v.size() - 1));
  std::nth_element(v.begin(), at, v.end());
  return *at;
}

// Raises a window of its own over the lock, times until another window is
// restacked just above it (the lock back on top), and again; gives the times, or
// fewer when the lock stops answering.
std::vector<double> TimeAnswers(const std::string& display, int count) {
  std::vector<double> times;
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return times;
  const Window root = DefaultRootWindow(d);
  XSetWindowAttributes attrs{};
  attrs.background_pixel = kHostile;
  attrs.override_redirect = True;
  const Window w = XCreateWindow(d, root, 100, 100, 300, 200, 0, CopyFromParent, InputOutput, CopyFromParent,
                                 CWBackPixel | CWOverrideRedirect, &attrs);
  XSelectInput(d, root, SubstructureNotifyMask);
  XMapWindow(d, w);
  constexpr int kWarmUp = 100;
  for (int i = 0; i < count + kWarmUp; ++i) {
    const auto start = Clock::now();
    bool back = false;
    XRaiseWindow(d, w);
    XFlush(d);
    while (!back && Clock::now() < start + 1s) {
      if (!XPending(d)) {
        pollfd fd{ConnectionNumber(d), POLLIN, 0};
        poll(&fd, 1, 100);
        continue;
      }
      XEvent e;
      XNextEvent(d, &e);
      back = e.type == ConfigureNotify && e.xconfigure.window != w && e.xconfigure.above == w;
    }
    if (!back) break;
    if (i >= kWarmUp) times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  XCloseDisplay(d);
  return times;
}

// Counts how often a window is restacked (the attacker's: each time its raise
// took the top from the lock), on a connection of its own, until it is destroyed.
class Restacks {
 public:
  Restacks(const std::string& display, unsigned long window) : d_(XOpenDisplay(display.c_str())) {
    if (!d_) return;
    XSelectInput(d_, window, StructureNotifyMask);
    XSync(d_, False);
    thread_ = std::thread([this] {
      pollfd fd{ConnectionNumber(d_), POLLIN, 0};
      while (!stop_) {
        while (XPending(d_)) {
          XEvent e;
          XNextEvent(d_, &e);
          if (e.type == ConfigureNotify) ++count_;
        }
        poll(&fd, 1, 20);
      }
    });
  }
  ~Restacks() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (d_) XCloseDisplay(d_);
  }
  long count() const { return count_; }

 private:
  Display* d_;
  std::atomic<bool> stop_{false};
  std::atomic<long> count_{0};
  std::thread thread_;
};

class Server {
 public:
  explicit Server(bool composite) : composite_(composite) {
    std::vector<std::string> options{"-screen", "0", "1280x1024x24"};
    if (!composite) options.insert(options.end(), {"-extension", "Composite"});
    server_ = std::make_unique<e2e::XvfbServer>(options);
    if (server_->display().empty()) return;
    setenv("DISPLAY", server_->display().c_str(), 1);
    x_ = std::make_unique<e2e::XClient>();
    char dir[] = "/tmp/nkvl-guard-XXXXXX";
    if (mkdtemp(dir)) dir_ = dir;
  }
  ~Server() {
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }
  bool usable() const { return x_ && x_->connected() && !dir_.empty(); }
  const char* name() const { return composite_ ? "with Composite" : "without Composite"; }

  // The first start asks before it computes the frames into the pattern file.
  bool prepare() {
    auto first = program();
    return AnswerFirstStart(*x_, dir_, 30s);
  }

  // One loop against a lock that covers the screen.
  void run(bool ours, Loop loop) {
    auto lock = ours ? program() : std::make_unique<e2e::ChildProcess>(
                                       "/usr/bin/i3lock", std::map<std::string, std::string>{{"DISPLAY", display()}},
                                       std::vector<std::string>{"-n"});
    std::optional<e2e::WindowInfo> window;
    if (!Eventually([&] {
          window = lockWindow(ours);
          const bool grabbed = window && x_->grabKeyboard() != e2e::kGrabSuccess;
          if (!grabbed) x_->ungrabKeyboard();
          return grabbed;
        })) {
      std::fprintf(stderr, "bench_x_guard: %s did not lock\n", ours ? "nkvl" : "i3lock");
      return;
    }
    std::this_thread::sleep_for(300ms);  // settled
    const int w = x_->screenWidth(), h = x_->screenHeight();
    std::atomic<bool> going{true};
    Count& c = (ours ? ours_ : theirs_)[loop];
    if (loop == Loop::Raise && !composite_) {
      const std::vector<double> answers = TimeAnswers(display(), 2000);
      c.answers.insert(c.answers.end(), answers.begin(), answers.end());
      std::this_thread::sleep_for(100ms);  // the last answer's repaint is done
    }
    std::thread attacker([&] {
      Attacker a(display());
      if (loop == Loop::Raise) {
        const unsigned long hostile = a.mapWindow(0, 100, 100, 300, 200, kHostile);
        const Restacks restacks(display(), hostile);
        c.raises += a.raiseFor(hostile, kLoop);
        c.answered += restacks.count();
      } else {
        const unsigned long hostile = a.mapWindow(0, 0, 0, w, h, kHostile);
        // The lock answers the map first.
        std::this_thread::sleep_for(100ms);
        const auto end = Clock::now() + kLoop;
        if (loop == Loop::Destroy) {
          while (Clock::now() < end)
            if (const unsigned long top = a.topWindow(0); top != 0 && top != hostile)
              a.attack(top, Attacker::Attack::Destroy);
        } else {
          const Attacker::Attack attack = loop == Loop::Lower ? Attacker::Attack::Lower : Attacker::Attack::Unmap;
          while (Clock::now() < end) a.attack(window->id, attack);
        }
      }
      going = false;
    });
    std::this_thread::sleep_for(200ms);  // the loop is under way
    for (auto next = Clock::now(); going; next += kEvery) {
      const std::vector<std::uint32_t> box = loop == Loop::Raise ? x_->image(100, 100, 300, 200)
                                                                  : x_->image(w / 2 - 150, h / 2 - 100, 300, 200);
      c.seen += std::find(box.begin(), box.end(), kHostile) != box.end();
      ++c.looks;
      std::this_thread::sleep_until(next + kEvery);
    }
    attacker.join();
  }

  void print() const {
    std::printf("%s:\n", name());
    for (Loop l : kLoops) {
      if (!ours_.count(l) && !theirs_.count(l)) continue;
      const Count o = ours_.count(l) ? ours_.at(l) : Count{}, t = theirs_.count(l) ? theirs_.at(l) : Count{};
      std::printf("  %-6s nkvl %4d of %4d looks   i3lock %4d of %4d looks\n", Name(l), o.seen, o.looks, t.seen,
                  t.looks);
      const auto share = [](const Count& n) { return n.raises ? 100.0 * n.answered / n.raises : 0.0; };
      // (With Composite the lock is not among the windows the attacker restacks.)
      if (!composite_ && (o.raises || t.raises))
        std::printf("         raises finding the lock on top: nkvl %.0f%% of %ld   i3lock %.0f%% of %ld\n", share(o),
                    o.raises, share(t), t.raises);
      if (!o.answers.empty() || !t.answers.empty())
        std::printf("         one raise answered in: nkvl %.0f us (p90 %.0f) of %zu   i3lock %.0f us (p90 %.0f) of %zu\n",
                    Percentile(o.answers, 0.5), Percentile(o.answers, 0.9), o.answers.size(),
                    Percentile(t.answers, 0.5), Percentile(t.answers, 0.9), t.answers.size());
    }
  }

 private:
  const std::string& display() const { return server_->display(); }
  // The lock's full-screen window: ours by its title (with Composite a black one
  // of ours lies under the overlay too), the other one as the only override-redirect one.
  std::optional<e2e::WindowInfo> lockWindow(bool ours) {
    const std::vector<e2e::WindowInfo> all =
        ours ? x_->viewableWindows(kTitle) : x_->viewableOverrideRedirectWindows();
    for (e2e::WindowInfo w : all)
      if (w.x == 0 && w.y == 0 && w.width == x_->screenWidth() && w.height == x_->screenHeight()) {
        // Without Composite the window among the root's children that holds it.
        if (!composite_) {
          Attacker a(display());
          if (a.connected()) w.id = a.rootLevel(w.id);
        }
        return w;
      }
    return std::nullopt;
  }
  std::unique_ptr<e2e::ChildProcess> program() {
    const char* other = std::getenv("NKVL_BENCH_PROGRAM");
    return std::make_unique<e2e::ChildProcess>(
        other && *other ? other : NKVL_PROGRAM,
        std::map<std::string, std::string>{{"DISPLAY", display()},
                                           {"NKVL_WINDIR", dir_},
                                           {"QT_QPA_PLATFORM", "xcb"},
                                           {"SDL_AUDIODRIVER", "dummy"}},
        std::vector<std::string>{"-o"});
  }

  bool composite_;
  std::unique_ptr<e2e::XvfbServer> server_;
  std::unique_ptr<e2e::XClient> x_;
  std::string dir_;
  std::map<Loop, Count> ours_, theirs_;
};

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
  const std::string only = argc > 2 ? argv[2] : "";
  for (bool composite : {false, true}) {
    Server server(composite);
    if (!server.usable() || !server.prepare()) {
      std::fprintf(stderr, "bench_x_guard: no server %s, or the first start failed\n", server.name());
      return 1;
    }
    for (int round = 0; round < rounds; ++round)
      for (Loop loop : kLoops)
        if ((only.empty() || only == Name(loop)) && !(loop == Loop::Destroy && composite))
          for (bool ours : {true, false}) server.run(ours, loop);
    server.print();
  }
  return 0;
}
