// Opening the password dialog as the X server shows it. The program sits as an
// icon over a solid window of ours (its pattern file made by a first start); its
// menu is opened and the password item highlighted, untimed; then the command is
// given (Return on the item, through XTEST, flushed) and the dialog's place is
// read back until its first frame is there: the label's dark text drawn.
//   BM_CommandToFirstFrame   from the command to the first frame of the dialog
// The password item is the second of the menu (lock, password, colours, ...).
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
#include <vector>

#include "child_process.h"
#include "desktop.h"
#include "timing.h"
#include "x_client.h"

namespace {

using bench::Clock;
using bench::Ms;
using e2e::Eventually;
using namespace std::chrono_literals;

constexpr char kTitle[] = "Windows K.V.L";
constexpr char kDialogTitle[] = "Korvel \xE3\x83\x91\xE3\x82\xB9\xE3\x83\xAF\xE3\x83\xBC\xE3\x83\x89\xE8\xA8\xAD\xE5\xAE\x9A";
constexpr std::uint32_t kBackground = 0x204060;
constexpr int kPasswordItem = 1;  // of the icon's menu, from the top
// The label "パスワード：" draws at least this many dark pixels.
constexpr int kDarkPixels = 40;

// What a loaded machine may take for one step of the session, at the most.
constexpr auto kPatience = 30s;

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
    // Read back without a pause: the figure is the first read that shows it.
    while (darkPixels() < kDarkPixels)
      if (Clock::now() - start > kPatience) return fail("the password dialog did not appear");
    const double ms = Ms(Clock::now() - start);
    x_.key(XK_Escape);
    if (!Eventually([&] { return x_.viewableWindows(kDialogTitle).empty() && darkPixels() < kDarkPixels; },
                    kPatience))
      return fail("Escape left the dialog");
    return ms;
  }

 private:
  Session() : d_(XOpenDisplay(nullptr)) {
    if (!std::getenv("DISPLAY") || !d_ || !x_.connected()) {
      error_ = bench::kNeedsDisplay;
      return;
    }
    dir_ = bench::EnterTemporaryDirectory();
    if (dir_.empty()) {
      error_ = "no temporary directory";
      return;
    }
    x_.mapWindow(0, 0, x_.screenWidth(), x_.screenHeight(), kBackground, false);
    if (!firstStart()) return;
    program_ = start();
    if (!Eventually([&] { return icon().has_value(); }, kPatience)) {
      error_ = "the program showed no icon";
      return;
    }
    // Where the dialog appears: found once, untimed.
    if (!openMenu()) {
      error_ = "the icon's menu did not open";
      return;
    }
    x_.key(XK_Return);
    // Placed once it has the keyboard focus: it may be moved after its map.
    if (!Eventually(
            [&] {
              const auto d = dialog_.box();
              return d && x_.focusWindow() == d->id;
            },
            kPatience)) {
      error_ = "the password dialog did not appear with the keyboard focus";
      return;
    }
    // Its label drawn where it is now (it may still move), then gone with the
    // dialog: the place reads dark only then.
    if (!Eventually(
            [&] {
              if (const auto d = dialog_.box()) place_ = *d;
              return darkPixels() >= kDarkPixels;
            },
            kPatience)) {
      error_ = "the password dialog drew no label";
      return;
    }
    x_.key(XK_Escape);
    if (!Eventually([&] { return x_.viewableWindows(kDialogTitle).empty() && darkPixels() < kDarkPixels; },
                    kPatience))
      error_ = "the dialog's place stays dark without the dialog";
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
                                                         {"SDL_AUDIODRIVER", "dummy"}});
  }
  std::optional<e2e::WindowInfo> icon() { return windows_.icon(); }
  // The first start asks before it makes the pattern file.
  bool firstStart() {
    auto first = start();
    if (!Eventually([&] { return !x_.viewableWindows("Windows Korvel").empty(); }, kPatience)) {
      error_ = "the first start showed no message box";
      return false;
    }
    x_.key(XK_Return);
    if (!Eventually(
            [&] {
              std::error_code e;
              return icon().has_value() && std::filesystem::file_size(dir_ + "/nkvlbmp.dat", e) == 109237u;
            },
            kPatience)) {
      error_ = "the first start did not make the pattern file";
      return false;
    }
    first.reset();
    return Eventually([&] { return !icon(); }, kPatience);
  }
  // The icon's menu open with the password item highlighted.
  bool openMenu() {
    const auto i = icon();
    if (!i) return false;
    x_.click(i->x + i->width / 2, i->y + i->height / 2);
    std::vector<e2e::WindowInfo> menus;
    if (!Eventually([&] { return !(menus = x_.viewableOverrideRedirectWindows()).empty(); }, kPatience)) return false;
    // The highlight on the first item changes the menu's pixels.
    const e2e::WindowInfo& menu = menus.front();
    const auto before = x_.image(menu.x, menu.y, menu.width, menu.height);
    for (int n = 0; n <= kPasswordItem; ++n) x_.key(XK_Down);
    return Eventually([&] { return x_.image(menu.x, menu.y, menu.width, menu.height) != before; }, kPatience);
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
  e2e::ProgramWindows windows_{x_, kTitle};
  e2e::ProgramWindows dialog_{x_, kDialogTitle};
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
