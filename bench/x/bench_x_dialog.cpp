// Opening the password dialog as the X server shows it. The program sits as an
// icon over a solid window of ours (its pattern file made by a first start); its
// menu is opened and the password item highlighted, untimed; then the command is
// given (Return on the item, through XTEST, flushed) and the dialog's place is
// read back until its first frame is there: the label's dark text drawn.
//   BM_CommandToFirstFrame   from the command to the first frame of the dialog
// Until the system menu carries the program's commands, the password item is the
// one NKVL_TEST_DIALOG_MENU puts at the top of the menu.
// Needs $DISPLAY: bench/x/run.sh starts a private server.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "child_process.h"
#include "x_client.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr char kTitle[] = "Windows K.V.L";
constexpr char kDialogTitle[] = "Korvel \xE3\x83\x91\xE3\x82\xB9\xE3\x83\xAF\xE3\x83\xBC\xE3\x83\x89\xE8\xA8\xAD\xE5\xAE\x9A";
constexpr std::uint32_t kBackground = 0x204060;
// The label "パスワード：" draws at least this many dark pixels.
constexpr int kDarkPixels = 40;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

template <class F>
bool Eventually(F condition, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (!condition()) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// The program as an icon over our background, on a screen that is ours alone.
class Session {
 public:
  static Session& get() {
    static Session session;
    return session;
  }
  const std::string& error() const { return error_; }

  // One command, observed until the dialog's first frame; the dialog is closed
  // again (Escape) before the next.
  std::optional<double> open() {
    if (!openMenu()) return fail("the icon's menu did not open");
    const auto start = Clock::now();
    XTestFakeKeyEvent(d_, XKeysymToKeycode(d_, XK_Return), True, CurrentTime);
    XTestFakeKeyEvent(d_, XKeysymToKeycode(d_, XK_Return), False, CurrentTime);
    XFlush(d_);
    while (darkPixels() < kDarkPixels)
      if (Clock::now() - start > 3s) return fail("the password dialog did not appear");
    const double ms = Ms(Clock::now() - start);
    x_.key(XK_Escape);
    if (!Eventually([&] { return x_.viewableWindows(kDialogTitle).empty(); }, 3s)) return fail("Escape left the dialog");
    std::this_thread::sleep_for(50ms);
    return ms;
  }

 private:
  Session() : d_(XOpenDisplay(nullptr)) {
    if (!std::getenv("DISPLAY") || !d_ || !x_.connected()) {
      error_ = "needs an X display in $DISPLAY (bench/x/run.sh starts a private one)";
      return;
    }
    // The program's Windows directory and working directory are ours, never the user's.
    char dir[] = "/tmp/nkvl-xbench-XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) {
      error_ = "no temporary directory";
      return;
    }
    dir_ = dir;
    x_.mapWindow(0, 0, x_.screenWidth(), x_.screenHeight(), kBackground, false);
    if (!firstStart()) return;
    program_ = start();
    if (!Eventually([&] { return icon().has_value(); }, 15s)) {
      error_ = "the program showed no icon";
      return;
    }
    // Where the dialog appears: found once, untimed.
    if (!openMenu()) {
      error_ = "the icon's menu did not open";
      return;
    }
    x_.key(XK_Return);
    if (!Eventually([&] { return !x_.viewableWindows(kDialogTitle).empty(); }, 5s)) {
      error_ = "the password dialog did not appear";
      return;
    }
    place_ = x_.viewableWindows(kDialogTitle).front();
    std::this_thread::sleep_for(300ms);
    x_.key(XK_Escape);
    Eventually([&] { return x_.viewableWindows(kDialogTitle).empty(); }, 3s);
    std::this_thread::sleep_for(100ms);
    if (darkPixels() >= kDarkPixels) error_ = "the dialog's place is dark without the dialog";
  }
  ~Session() {
    program_.reset();
    if (d_) XCloseDisplay(d_);
    if (dir_.empty()) return;
    std::error_code ignored;
    std::filesystem::current_path("/", ignored);
    std::filesystem::remove_all(dir_, ignored);
  }

  std::unique_ptr<e2e::ChildProcess> start() {
    return std::make_unique<e2e::ChildProcess>(
        NKVL_PROGRAM, std::map<std::string, std::string>{{"NKVL_WINDIR", dir_},
                                                         {"QT_QPA_PLATFORM", "xcb"},
                                                         {"SDL_AUDIODRIVER", "dummy"},
                                                         {"NKVL_TEST_DIALOG_MENU", "1"}});
  }
  std::optional<e2e::WindowInfo> icon() {
    for (const e2e::WindowInfo& w : x_.viewableWindows(kTitle))
      if (w.x == 0 && w.y + w.height == x_.screenHeight()) return w;
    return std::nullopt;
  }
  // The first start asks before it makes the pattern file.
  bool firstStart() {
    auto first = start();
    if (!Eventually([&] { return !x_.viewableWindows("Windows Korvel").empty(); }, 15s)) {
      error_ = "the first start showed no message box";
      return false;
    }
    x_.key(XK_Return);
    if (!Eventually([&] { return icon().has_value() && std::filesystem::exists(dir_ + "/nkvlbmp.dat"); }, 30s)) {
      error_ = "the first start did not make the pattern file";
      return false;
    }
    first.reset();
    return Eventually([&] { return !icon(); }, 5s);
  }
  // The icon's menu open with the password item highlighted.
  bool openMenu() {
    const auto i = icon();
    if (!i) return false;
    x_.click(i->x + i->width / 2, i->y + i->height / 2);
    if (!Eventually([&] { return !x_.viewableOverrideRedirectWindows().empty(); }, 3s)) return false;
    x_.key(XK_Down);
    std::this_thread::sleep_for(100ms);
    return true;
  }
  int darkPixels() {
    XImage* img = XGetImage(d_, DefaultRootWindow(d_), place_.x, place_.y, static_cast<unsigned>(place_.width),
                            static_cast<unsigned>(place_.height), AllPlanes, ZPixmap);
    if (!img) return 0;
    int dark = 0;
    for (int y = 0; y < place_.height; ++y)
      for (int x = 0; x < place_.width; ++x) {
        const unsigned long p = XGetPixel(img, x, y);
        dark += (p >> 16 & 0xFF) < 0x40 && (p >> 8 & 0xFF) < 0x40 && (p & 0xFF) < 0x40;
      }
    XDestroyImage(img);
    return dark;
  }
  std::optional<double> fail(const char* why) {
    error_ = why;
    return std::nullopt;
  }

  Display* d_;  // our own connection for the timed part
  e2e::XClient x_;
  e2e::WindowInfo place_;
  std::string dir_, error_;
  std::unique_ptr<e2e::ChildProcess> program_;
};

void BM_CommandToFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    const std::optional<double> ms = Session::get().error().empty() ? Session::get().open() : std::nullopt;
    if (!ms) {
      state.SkipWithError(Session::get().error().c_str());
      return;
    }
    state.SetIterationTime(*ms / 1000);
  }
}

BENCHMARK(BM_CommandToFirstFrame)->UseManualTime()->Iterations(20)->Repetitions(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
