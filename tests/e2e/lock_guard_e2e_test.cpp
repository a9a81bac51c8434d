// The lock against other clients, signals and the session, end to end: the whole
// program on private X servers (with and without the Composite extension, resized
// by RandR, with two screens), attacked by a client of our own. After each attack
// the screen is covered again within one frame and the password still unlocks.
#include <X11/keysym.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "attacker.h"
#include "child_process.h"
#include "desktop.h"
#include "first_start_cache.h"
#include "grab_watch.h"
#include "platform/kernel.h"
#include "common/profile_keys.h"
#include "support/field.h"
#include "support/requires.h"
#include "support/temp_dir.h"
#include "x_client.h"
#include "xvfb_server.h"

namespace {

using namespace std::chrono_literals;
using e2e::Attacker;
using e2e::Eventually;
using nkvl_test::kWaveBox;

constexpr std::uint32_t kDesktop = 0x203040;  // the desktop under the lock
constexpr std::uint32_t kHostile = 0xFF0000;  // the attacker's windows
constexpr std::uint32_t kVictim = 0x00FF00;   // a window under the lock that paints itself
constexpr std::uint32_t kField = 0xFF8800;    // the default field colour
constexpr char kSection[] = "Windows-Korvel";
constexpr char kPassword[] = "kvl";
constexpr int kGrabSuccess = 0;
// The lock is put back within one frame (16.7 ms, what a person could see at all)
// on a quiet machine, as the guard benchmark measures. A test shares the machine
// with others (a loaded CI runner, builds on every other core): it checks that the
// lock comes back within a bound no load of that kind reaches (700 ms were seen
// with every other core building), and records the time it took.
constexpr auto kPromptly = std::chrono::milliseconds(2000);

const std::vector<std::string> kOneScreen{"-screen", "0", "1280x1024x24"};

class LockGuardTest : public ::testing::Test {
 protected:
  // The pattern file is made once for the program's build (first_start_cache.h),
  // by a first start of the program: in the first test's SetUp, so that a failure
  // there fails the test (a failed SetUpTestSuite is reported as skipped). The
  // bounds leave room for a loaded sanitizer build.
  static void SetUpTestSuite() { patterns_ = std::make_unique<nkvl_test::TempDir>(); }
  static void TearDownTestSuite() { patterns_.reset(); }
  void SetUp() override {
    if (nkvl_test::ReadFile(patternFile()).size() == 109237u) return;
    if (e2e::CopyFirstStart("ended-by-a-signal", patterns_->path()) &&
        nkvl_test::ReadFile(patternFile()).size() == 109237u)
      return;
    e2e::XvfbServer server(kOneScreen);
    NKVL_REQUIRE(!server.display().empty(), "needs a private Xvfb (/usr/bin/Xvfb), which did not start");
    setenv("DISPLAY", server.display().c_str(), 1);
    setenv("NKVL_WINDIR", patterns_->path().c_str(), 1);
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    ASSERT_EQ(chdir(patterns_->path().c_str()), 0);
    {
      e2e::XClient x;
      e2e::ProgramWindows boxes(x, "Windows Korvel");
      e2e::ChildProcess first(NKVL_PROGRAM, {{"QT_QPA_PLATFORM", "xcb"}, {"SDL_AUDIODRIVER", "dummy"}});
      EXPECT_TRUE(Eventually([&] { return boxes.box() && x.focusWindow() == boxes.box()->id; }, 60s))
          << "no pattern message with the keyboard focus at the first start";
      x.key(XK_Return);
      EXPECT_TRUE(Eventually([&] { return nkvl_test::ReadFile(patternFile()).size() == 109237u; }, 60s))
          << "the first start wrote no whole pattern file";
      kill(first.pid(), SIGTERM);
      EXPECT_EQ(first.waitForExit(5s), 0);
    }
    if (nkvl_test::ReadFile(patternFile()).size() == 109237u) e2e::KeepFirstStart("ended-by-a-signal", patterns_->path());
    // The test's own Windows directory and working directory again.
    setenv("NKVL_WINDIR", nkvl_test::TestWindowsDir().c_str(), 1);
    ASSERT_EQ(chdir(cwd), 0);
  }
  static std::string patternFile() { return patterns_->file("nkvlbmp.dat"); }

  void TearDown() override {
    app_.reset();
    windows_.reset();
    x_.reset();
    server_.reset();
  }

  // A private X server of its own for the test, with a desktop of one colour.
  void serve(const std::vector<std::string>& options = kOneScreen) {
    server_ = std::make_unique<e2e::XvfbServer>(options);
    ASSERT_FALSE(server_->display().empty()) << "needs a private Xvfb (/usr/bin/Xvfb), which did not start";
    setenv("DISPLAY", server_->display().c_str(), 1);
    connect();
  }
  // A new connection sees the screen's size as it is now.
  void connect() {
    windows_.reset();
    x_ = std::make_unique<e2e::XClient>();
    ASSERT_TRUE(x_->connected());
    windows_ = std::make_unique<e2e::ProgramWindows>(*x_, "Windows K.V.L");
    x_->mapWindow(0, 0, x_->screenWidth(), x_->screenHeight(), kDesktop, false);
  }

  // A shell script, when given, runs the program ("$0") with the arguments ("$@").
  void start(const std::vector<std::string>& args, std::map<std::string, std::string> env = {},
             const e2e::ChildProcess::Output& output = {}, const std::string& shell = "") {
    WriteProfileString(kSection, "FieldPatternFile", (pattern_.empty() ? patternFile() : pattern_).c_str());
    WriteProfileString(kSection, "DefaultPassword", kPassword);
    env.emplace("QT_QPA_PLATFORM", "xcb");
    env.emplace("SDL_AUDIODRIVER", "dummy");
    env["DISPLAY"] = server_->display();
    app_.reset();
    std::vector<std::string> words = args;
    if (!shell.empty()) words.insert(words.begin(), {"-c", shell, NKVL_PROGRAM});
    app_ = std::make_unique<e2e::ChildProcess>(shell.empty() ? NKVL_PROGRAM : "/bin/sh", env, words, output);
    ASSERT_TRUE(app_->started());
  }
  void startLocked(std::map<std::string, std::string> env = {}, const e2e::ChildProcess::Output& output = {}) {
    start({"-o"}, std::move(env), output);
    ASSERT_TRUE(Eventually([&] { return windows_->lockWindow() && !screenFree(); }, 15s)) << "-o did not lock";
  }

  bool screenFree() {
    const bool free = x_->grabKeyboard() == kGrabSuccess;
    if (free) x_->ungrabKeyboard();
    return free;
  }
  // The lock shows its picture of the desktop again, not just a black cover under it.
  void expectPictureBack() {
    EXPECT_TRUE(Eventually([&] { return x_->pixel(640, 512) == kDesktop && x_->pixel(5, 5) == kDesktop; }))
        << "the lock's picture is not back";
  }
  // The password unlocks: the lock goes and the input is free.
  void unlockWithPassword() {
    x_->type(U"kvl");
    x_->key(XK_Return);
    ASSERT_TRUE(Eventually([&] { return !windows_->lockWindow() && screenFree(); })) << "the password did not unlock";
  }

  // The lock window answers a ping: the program has handled what came before. (A
  // lock window that an attack destroyed is made again: the new one answers.)
  bool lockAnswers() {
    return Eventually([&] {
      const auto lock = windows_->lockWindow();
      return lock && x_->ping(lock->id);
    }, 10s);
  }

  // No pixel of the colour on the whole screen.
  bool nowhere(std::uint32_t colour) {
    for (std::uint32_t p : x_->image(0, 0, x_->screenWidth(), x_->screenHeight()))
      if (p == colour) return false;
    return true;
  }
  // The time until none of a grid of points over the screen shows the colour.
  std::optional<std::chrono::microseconds> timeUntilHidden(std::uint32_t colour) {
    const auto t0 = std::chrono::steady_clock::now();
    const int w = x_->screenWidth(), h = x_->screenHeight();
    while (std::chrono::steady_clock::now() - t0 < kPromptly + 1s) {
      bool seen = false;
      for (int gy = 0; gy < 5 && !seen; ++gy)
        for (int gx = 0; gx < 5 && !seen; ++gx) seen = x_->pixel(gx * (w - 1) / 4, gy * (h - 1) / 4) == colour;
      if (!seen) return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
    }
    return std::nullopt;
  }

  // Destroys the lock window again and again, each time once the program has made
  // a new one: every time the program's requests for the old window fail.
  void destroyLockWindows(int times) {
    Attacker attacker(server_->display());
    ASSERT_TRUE(attacker.connected());
    for (int i = 0; i < times; ++i) {
      const auto lock = windows_->lockWindow();
      ASSERT_TRUE(lock) << "no lock window after " << i << " destroyed";
      attacker.attack(lock->id, Attacker::Attack::Destroy);
      ASSERT_TRUE(Eventually([&] {
        const auto now = windows_->lockWindow();
        return now && now->id != lock->id;
      })) << "no new lock window after " << i + 1 << " destroyed";
    }
  }

  static std::unique_ptr<nkvl_test::TempDir> patterns_;
  std::string pattern_;  // the pattern file the program is told of, when not the one made once
  std::unique_ptr<e2e::XvfbServer> server_;
  std::unique_ptr<e2e::XClient> x_;
  std::unique_ptr<e2e::ProgramWindows> windows_;
  std::unique_ptr<e2e::ChildProcess> app_;
};

std::unique_ptr<nkvl_test::TempDir> LockGuardTest::patterns_;

// With the Composite overlay, and without it (the lock is then a child of the
// root that raises itself again).
class LayerTest : public LockGuardTest, public ::testing::WithParamInterface<bool> {
 protected:
  // Xvfb with one screen of this size.
  void serveScreen(const std::string& size) {
    std::vector<std::string> options{"-screen", "0", size + "x24"};
    if (!GetParam()) options.insert(options.end(), {"-extension", "Composite"});
    serve(options);
  }
};

// Whatever another client does to the lock's windows: the lock window and (without
// the overlay) the window among the root's children that holds it.
TEST_P(LayerTest, AfterEachAttackTheScreenIsCoveredWithinOneFrameAndThePasswordStillUnlocks) {
  const bool composite = GetParam();
  const struct {
    const char* name;
    Attacker::Attack attack;
    bool needsOverlay;
  } rows[] = {
      {"unmap", Attacker::Attack::Unmap, false},
      {"destroy", Attacker::Attack::Destroy, false},
      {"lower", Attacker::Attack::Lower, false},
      {"resize to 1x1", Attacker::Attack::Shrink, false},
      {"move off the screen", Attacker::Attack::MoveAway, false},
      {"reparent to the root", Attacker::Attack::Reparent, false},
      {"take the focus", Attacker::Attack::StealFocus, false},
      {"unmap the overlay", Attacker::Attack::UnmapOverlay, true},
      {"destroy the overlay", Attacker::Attack::DestroyOverlay, true},
      {"make the overlay input-transparent", Attacker::Attack::OverlayInputTransparent, true},
      {"cut a hole into it with a bounding shape", Attacker::Attack::ShapeHole, false},
  };
  ASSERT_NO_FATAL_FAILURE(serveScreen("1280x1024"));
  for (const auto& row : rows)
    for (const bool rootLevel : {false, true}) {
      if ((row.needsOverlay && !composite) || (rootLevel && composite)) continue;
      SCOPED_TRACE(row.name);
      SCOPED_TRACE(rootLevel ? "the window on the root" : "the lock window");
      startLocked();
      Attacker attacker(server_->display());
      ASSERT_TRUE(attacker.connected());
      // A window of the attacker's over the whole screen, hidden by the lock.
      attacker.mapWindow(0, 0, 0, x_->screenWidth(), x_->screenHeight(), kHostile);
      ASSERT_TRUE(Eventually([&] { return nowhere(kHostile); })) << "the attacker's window shows over the lock";

      const unsigned long lock = windows_->lockWindow()->id;
      attacker.attack(rootLevel ? attacker.rootLevel(lock) : lock, row.attack);
      const auto hidden = timeUntilHidden(kHostile);
      ASSERT_TRUE(hidden) << "the screen stays uncovered";
      RecordProperty(row.name, static_cast<int>(hidden->count()));
      EXPECT_LE(*hidden, kPromptly) << "covered again only after " << hidden->count() << " us";
      EXPECT_TRUE(Eventually([&] { return nowhere(kHostile) && windows_->lockWindow(); }))
          << "the lock is not whole again";
      EXPECT_FALSE(screenFree());
      // The input still reaches the lock: a press sets off a wave, the password unlocks.
      x_->click(640, 512);
      EXPECT_TRUE(Eventually([&] { return !nowhere(kField); }, 2s)) << "a press set off no wave";
      unlockWithPassword();
      EXPECT_TRUE(Eventually([&] { return !nowhere(kHostile); })) << "the desktop does not show after the unlock";
      kill(app_->pid(), SIGTERM);
      EXPECT_EQ(app_->waitForExit(5s), 0);
    }
}

// What any client may do to the overlay the lock shows in, on the default screen
// and on a second one: lower it, hide it in an unmapped window, cut a hole into
// it; each with the attacker still there and after it has gone (the hole stays,
// the hideout goes and takes the overlay with it). A window under the lock that
// paints itself all the time never shows, looked at from the lock's first moment
// until it has answered a ping sent once the overlay is whole again: the lock's own
// window at root level covers until then.
TEST_F(LockGuardTest, TheOverlayLoweredHiddenOrShapedNeverUncoversTheScreen) {
  ASSERT_NO_FATAL_FAILURE(serve({"-screen", "0", "1280x1024x24", "-screen", "1", "800x600x24"}));
  const struct {
    const char* name;
    Attacker::OverlayAttack attack;
  } attacks[] = {
      {"lower the overlay", Attacker::OverlayAttack::Lower},
      {"reparent the overlay into an unmapped window", Attacker::OverlayAttack::ReparentIntoUnmapped},
      {"cut a hole into the overlay", Attacker::OverlayAttack::ShapeHole},
  };
  Attacker look(server_->display());
  ASSERT_TRUE(look.connected());
  for (int screen : {0, 1})
    for (const auto& row : attacks)
      for (bool exits : {false, true}) {
        const std::string name = std::string(row.name) + (exits ? ", then exit" : "") + " on screen " +
                                 std::to_string(screen);
        SCOPED_TRACE(name);
        startLocked();
        e2e::ScreenWatch watch(server_->display(), screen, kVictim);
        {
          e2e::Victim victim(server_->display(), screen, kVictim);
          ASSERT_TRUE(Eventually([&] { return victim.mapped(); }));
          // Mapped over everything at root level: the lock answers that too.
          ASSERT_TRUE(Eventually([&] { return look.topWindow(screen) != victim.window(); }));
          ASSERT_TRUE(look.overlayWhole(screen));
          auto attacker = std::make_unique<Attacker>(server_->display());
          ASSERT_TRUE(attacker->connected());
          attacker->attackOverlay(screen, row.attack);
          const auto t0 = std::chrono::steady_clock::now();
          if (exits) attacker.reset();
          std::optional<std::chrono::steady_clock::time_point> whole;
          while (!whole && std::chrono::steady_clock::now() - t0 < 5s)
            if (look.overlayWhole(screen)) whole = std::chrono::steady_clock::now();
          // Looked at until the lock has answered a ping sent after: it has handled
          // what the attack set off by then.
          EXPECT_TRUE(lockAnswers()) << "the lock does not answer";
          watch.stop();
          const int looks = watch.looks(), seen = watch.seen();
          ASSERT_TRUE(whole) << "the overlay is not put back";
          const auto answered = std::chrono::duration_cast<std::chrono::microseconds>(*whole - t0);
          RecordProperty(name, static_cast<int>(answered.count()));
          std::printf("%s: the overlay whole again after %lld us; the victim seen in %d of %d looks\n", name.c_str(),
                      static_cast<long long>(answered.count()), seen, looks);
          EXPECT_LE(answered, kPromptly);
          EXPECT_EQ(seen, 0) << "the window under the lock showed in " << seen << " of " << looks << " looks";
          // The lock shows its picture again, not just the black under the overlay.
          if (screen == 0) expectPictureBack();
        }
        EXPECT_FALSE(screenFree());
        unlockWithPassword();
        kill(app_->pid(), SIGTERM);
        EXPECT_EQ(app_->waitForExit(5s), 0);
      }
}

// Each window that covers a screen while locked (the overlay; the lock's window at
// root level: with the overlay the black cover under it, without the frame the
// lock lives in, and on a second screen that screen's cover) moved, resized,
// lowered, restacked, shaped or reparented by another client is put back at once.
// A window under the lock that paints itself all the time never shows with the
// overlay, looked at from the lock's first moment, through the attack, until the
// lock has answered a ping sent once the window is whole again (the cover or the
// overlay covers meanwhile); without it, it may show between the attack and the
// lock's answer, never after.
TEST_P(LayerTest, EachWindowThatCoversAScreenIsPutBackAfterEachAttack) {
  const bool composite = GetParam();
  std::vector<std::string> options{"-screen", "0", "1280x1024x24", "-screen", "1", "800x600x24"};
  if (!composite) options.insert(options.end(), {"-extension", "Composite"});
  ASSERT_NO_FATAL_FAILURE(serve(options));
  const struct {
    const char* name;
    Attacker::Attack attack;
  } attacks[] = {
      {"moved off the screen", Attacker::Attack::MoveAway},
      {"resized to 1x1", Attacker::Attack::Shrink},
      {"lowered", Attacker::Attack::Lower},
      {"restacked under a window of the attacker's", Attacker::Attack::RestackUnder},
      {"shaped with a hole", Attacker::Attack::ShapeHole},
      {"reparented into a small window of the attacker's", Attacker::Attack::ReparentIntoOwn},
  };
  Attacker look(server_->display());
  ASSERT_TRUE(look.connected());
  for (const int screen : {0, 1})
    for (const bool overlay : {true, false})
      for (const auto& row : attacks) {
        if (overlay && !composite) continue;
        const std::string name = std::string(overlay ? "the overlay " : "the window at root level ") + row.name +
                                 " on screen " + std::to_string(screen);
        SCOPED_TRACE(name);
        startLocked();
        std::optional<e2e::ScreenWatch> watch;
        if (composite) watch.emplace(server_->display(), screen, kVictim);
        {
          e2e::Victim victim(server_->display(), screen, kVictim);
          ASSERT_TRUE(Eventually([&] { return victim.mapped(); }));
          // Mapped over everything at root level: the lock answers that first.
          ASSERT_TRUE(Eventually([&] { return look.topWindow(screen) != victim.window(); }));
          const unsigned long target = overlay ? look.overlay(screen) : look.topWindow(screen);
          const auto whole = [&] { return overlay ? look.overlayWhole(screen) : look.onTopAndWhole(target, screen); };
          ASSERT_TRUE(Eventually(whole)) << "not whole before the attack";
          Attacker attacker(server_->display());
          ASSERT_TRUE(attacker.connected());
          attacker.attack(target, row.attack);
          const auto t0 = std::chrono::steady_clock::now();
          std::optional<std::chrono::steady_clock::time_point> back;
          while (!back && std::chrono::steady_clock::now() - t0 < 5s)
            if (whole()) back = std::chrono::steady_clock::now();
          // Every row is tried: the next starts a lock of its own.
          EXPECT_TRUE(back) << "not put back within 5 s";
          if (back) {
            const auto answered = std::chrono::duration_cast<std::chrono::microseconds>(*back - t0);
            RecordProperty(name, static_cast<int>(answered.count()));
            EXPECT_LE(answered, kPromptly);
          }
          // Looked at until the lock has answered a ping sent after: it has handled
          // what the attack set off by then.
          std::optional<e2e::ScreenWatch> after;
          if (!composite) after.emplace(server_->display(), screen, kVictim);
          EXPECT_TRUE(lockAnswers()) << "the lock does not answer";
          if (after) {
            after->stop();
            EXPECT_EQ(after->seen(), 0) << "the window under the lock showed in " << after->seen() << " of "
                                        << after->looks() << " looks once the lock was whole again";
          }
          if (watch) {
            watch->stop();
            EXPECT_EQ(watch->seen(), 0) << "the window under the lock showed in " << watch->seen() << " of "
                                        << watch->looks() << " looks from the lock's start";
            EXPECT_GT(watch->looks(), 10) << "hardly looked";
          }
          if (screen == 0) expectPictureBack();
        }
        EXPECT_FALSE(screenFree());
        unlockWithPassword();
        kill(app_->pid(), SIGTERM);
        EXPECT_EQ(app_->waitForExit(5s), 0);
      }
}

TEST_F(LockGuardTest, ATightRaiseLoopNeverShowsOverTheOverlay) {
  ASSERT_NO_FATAL_FAILURE(serve());
  startLocked();
  std::atomic<long> raises{0};
  std::thread loop([&] {
    Attacker attacker(server_->display());
    const unsigned long w = attacker.mapWindow(0, 100, 100, 300, 200, kHostile);
    raises = attacker.raiseFor(w, 2s);
  });
  int shots = 0, showing = 0;
  const auto end = std::chrono::steady_clock::now() + 2s;
  while (std::chrono::steady_clock::now() < end) {
    for (std::uint32_t p : x_->image(100, 100, 300, 200))
      if (p == kHostile) {
        ++showing;
        break;
      }
    ++shots;
  }
  loop.join();
  EXPECT_GT(raises.load(), 1000) << "the attacker hardly raised its window";
  EXPECT_GT(shots, 50);
  EXPECT_EQ(showing, 0) << "the attacker's window showed in " << showing << " of " << shots << " screenshots";
  unlockWithPassword();
}

TEST_P(LayerTest, AScreenGrownAndAMonitorAddedWhileLockedAreCovered) {
  // Xvfb's largest screen is the one it starts with: start large, shrink, grow.
  // (The shrink succeeds but reports the output it had to turn off.)
  ASSERT_NO_FATAL_FAILURE(serveScreen("1920x1200"));
  e2e::RunOn(server_->display(), "/usr/bin/xrandr", {"--fb", "1280x1024"});
  ASSERT_EQ(e2e::RunOn(server_->display(), "/usr/bin/xrandr", {"--setmonitor", "first", "1280/340x1024/270+0+0", "none"}),
            0);
  connect();
  ASSERT_EQ(x_->screenWidth(), 1280);
  startLocked();
  Attacker attacker(server_->display());
  attacker.mapWindow(0, 0, 0, 1920, 1200, kHostile);

  ASSERT_EQ(e2e::RunOn(server_->display(), "/usr/bin/xrandr", {"--fb", "1600x1024"}), 0);
  connect();  // sees 1600 x 1024
  const auto hidden = timeUntilHidden(kHostile);
  ASSERT_TRUE(hidden) << "the grown part of the screen stays uncovered";
  RecordProperty("covered after (us)", static_cast<int>(hidden->count()));
  EXPECT_LE(*hidden, kPromptly) << "covered only after " << hidden->count() << " us";
  EXPECT_TRUE(Eventually([&] { return nowhere(kHostile); })) << "the grown screen is not covered";

  // A monitor added to the right, taller than the screen was: the screen grows
  // with it, and the new part shows the attacker's window until the lock covers it.
  ASSERT_EQ(e2e::RunOn(server_->display(), "/usr/bin/xrandr",
                       {"--fb", "1920x1200", "--setmonitor", "added", "320/85x1200/320+1600+0", "none"}),
            0);
  connect();  // sees 1920 x 1200
  ASSERT_EQ(x_->screenWidth(), 1920);
  ASSERT_EQ(x_->screenHeight(), 1200);
  const auto monitorHidden = timeUntilHidden(kHostile);
  ASSERT_TRUE(monitorHidden) << "the added monitor stays uncovered";
  EXPECT_LE(*monitorHidden, kPromptly) << "covered only after " << monitorHidden->count() << " us";
  EXPECT_TRUE(Eventually([&] { return nowhere(kHostile); })) << "the added monitor is not covered";
  EXPECT_TRUE(Eventually([&] { return windows_->lockWindow().has_value(); }))
      << "the lock window does not grow with the screen";
  unlockWithPassword();
}

// A lock shows what lay under it from its first moment, every time (the black
// that covers a lock window being restored under attack stays out of it).
TEST_P(LayerTest, EveryLockAppearsAsTheDesktopItCovers) {
  ASSERT_NO_FATAL_FAILURE(serveScreen("1280x1024"));
  start({});
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(Eventually([&] { return windows_->icon().has_value(); }, 15s));
    const auto icon = windows_->icon();
    x_->doubleClick(icon->x + icon->width / 2, icon->y + icon->height / 2);
    int samples = 0, other = 0;
    const auto end = std::chrono::steady_clock::now() + 500ms;
    while (std::chrono::steady_clock::now() < end) {
      other += x_->pixel(640, 512) != kDesktop;
      ++samples;
    }
    EXPECT_TRUE(windows_->lockWindow());
    EXPECT_EQ(other, 0) << other << " of " << samples << " looks showed something else";
    unlockWithPassword();
  }
}

// The message of a first start, shown over the lock, waits for its answer above
// every other window with the lock under it and keeps the keys: a window another
// client maps and raises over everything is hidden again at once.
TEST_P(LayerTest, TheFirstStartsMessageStaysOnTopWhileItWaits) {
  ASSERT_NO_FATAL_FAILURE(serveScreen("1280x1024"));
  // None yet: the program makes it in its Windows directory.
  pattern_ = nkvl_test::TestWindowsDir() + "/nkvlbmp.dat";
  e2e::ProgramWindows boxes(*x_, "Windows Korvel");
  start({"-o"});
  ASSERT_TRUE(Eventually([&] { return boxes.box() && x_->focusWindow() == boxes.box()->id; }, 15s));
  const e2e::WindowInfo box = *boxes.box();
  std::vector<std::uint32_t> face;
  ASSERT_TRUE(Eventually([&] {
    face = x_->image(box.x, box.y, box.width, box.height);
    // Painted by the program: its text on the face the server shows at first.
    return std::count(face.begin(), face.end(), kDesktop) == 0 &&
           std::adjacent_find(face.begin(), face.end(), std::not_equal_to<>()) != face.end();
  })) << "the message is not painted";
  Attacker attacker(server_->display());
  ASSERT_TRUE(attacker.connected());
  if (!GetParam()) {
    // Uncovered again while the program cannot paint (stopped), the message shows
    // nothing of a window that lay over it: the server covers it at once.
    kill(app_->pid(), SIGSTOP);
    attacker.mapWindow(0, box.x, box.y, box.width, box.height, kHostile);
    x_->raise(attacker.rootLevel(box.id));  // the lock's window on the root back on top, as the lock does
    const std::vector<std::uint32_t> shown = x_->image(box.x, box.y, box.width, box.height);
    kill(app_->pid(), SIGCONT);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), kHostile), 0) << "the message shows the window that lay over it";
  }
  const unsigned long w = attacker.mapWindow(0, 0, 0, x_->screenWidth(), x_->screenHeight(), kHostile);
  EXPECT_TRUE(Eventually([&] { return nowhere(kHostile); })) << "the attacker's window stays over the message";
  attacker.raiseFor(w, 300ms);
  EXPECT_TRUE(Eventually([&] { return nowhere(kHostile); })) << "the attacker's window stays over the message";
  // (The server shows the message's face at once; its text follows when the program has repainted.)
  EXPECT_TRUE(Eventually([&] { return x_->image(box.x, box.y, box.width, box.height) == face; }))
      << "the message is not on top";
  if (const char* shots = std::getenv("NKVL_E2E_SHOTS"))
    e2e::RunOn(server_->display(), "/bin/sh",
               {"-c", std::string("xwd -root -silent | convert xwd:- ") + shots + "/first-start-box-" +
                          (GetParam() ? "overlay" : "root") + ".png"});
  EXPECT_EQ(x_->focusWindow(), box.id);
  EXPECT_FALSE(screenFree());

  x_->key(XK_Return);
  ASSERT_TRUE(Eventually([&] { return nkvl_test::ReadFile(pattern_).size() == 109237u; }, 15s));
  EXPECT_TRUE(Eventually([&] { return !boxes.box() && nowhere(kHostile); }));
  unlockWithPassword();
}

// Keys and presses that another client makes up and sends (XSendEvent, as `xdotool
// type --window` does) are never taken: not by the first start's message over the
// lock, nor by the lock, whether sent to the window or to the focus.
TEST_P(LayerTest, KeysAndPressesAnotherClientSendsAreNeverTaken) {
  serveScreen("1280x1024");
  pattern_ = nkvl_test::TestWindowsDir() + "/nkvlbmp.dat";  // none yet: a first start
  e2e::ProgramWindows boxes(*x_, "Windows Korvel");
  start({"-o"});
  ASSERT_TRUE(Eventually([&] { return boxes.box() && x_->focusWindow() == boxes.box()->id; }, 15s));
  const e2e::WindowInfo box = *boxes.box();
  for (const unsigned long to : {box.id, e2e::XClient::kInputFocus}) {
    x_->sendKeys(to, {XK_Return, XK_space, XK_Escape});
    x_->sendClick(to, box.width / 2, box.height - 20);  // where its button is
  }
  // Answered: the program has read what was sent before, and its message stays.
  EXPECT_TRUE(x_->ping(box.id));
  EXPECT_TRUE(boxes.box()) << "a key or press another client sent answered the message";
  EXPECT_EQ(x_->focusWindow(), box.id);
  x_->key(XK_Return);
  ASSERT_TRUE(Eventually([&] { return nkvl_test::ReadFile(pattern_).size() == 109237u; }, 15s));
  ASSERT_TRUE(Eventually([&] { return !boxes.box(); }));

  const unsigned long lock = windows_->lockWindow()->id;
  const auto lit = [&](int cx, int cy) {
    const auto pixels = x_->image(cx - kWaveBox / 2, cy - kWaveBox / 2, kWaveBox, kWaveBox);
    return std::count(pixels.begin(), pixels.end(), kField) != 0;
  };
  for (const unsigned long to : {lock, e2e::XClient::kInputFocus}) {
    SCOPED_TRACE(to == lock ? "sent to the lock window" : "sent to the focus");
    x_->sendKeys(to, {'k', 'v', 'l', XK_Return});
    x_->sendClick(to, 300, 300);
    // Were the sent keys typed, this would unlock.
    x_->sendKeys(to, {'k', 'v'});
    x_->type(U"l");
    x_->key(XK_Return);
    // The program takes its input in order and plays its waves one after another:
    // the wave of this press comes after anything sent before has been handled.
    x_->click(900, 700);
    bool sentWave = false;
    EXPECT_TRUE(Eventually([&] {
      sentWave = sentWave || lit(300, 300);
      return lit(900, 700);
    })) << "a press set off no wave";
    EXPECT_TRUE(Eventually([&] {
      sentWave = sentWave || lit(300, 300);
      return nowhere(kField);
    })) << "the wave did not end";
    EXPECT_FALSE(sentWave) << "a press another client sent set off a wave";
    EXPECT_TRUE(windows_->lockWindow()) << "keys another client sent unlocked";
    EXPECT_FALSE(screenFree());
  }
  unlockWithPassword();
}

// Under a limit of the process a start either locks wholly (the press plays its
// wave, the password unlocks, SIGTERM ends it) or is refused at once with 1 and
// the reason: never a crash, and never a lock that takes no password (the
// toolkit waits for ever for a thread it could not start).
TEST_P(LayerTest, UnderAProcessLimitTheStartLocksWhollyOrIsRefused) {
  serveScreen("1280x1024");
  const struct {
    const char* limit;  // the words of the shell's ulimit
    bool locks;
  } rows[] = {
      {"-v 100000", false}, {"-v 150000", false}, {"-v 200000", false}, {"-v 250000", false},
      {"-v 300000", true},  {"-v 350000", true},  {"-v 400000", true},  {"-n 6", false},
      {"-n 7", false},      {"-n 8", false},      {"-n 9", false},      {"-n 10", false},
      {"-n 11", false},     {"-n 12", false},     {"-S -n 8", true},  // a soft limit the program raises
      {"-s 256", false},
  };
  const std::string err = nkvl_test::TestWorkDir() + "/stderr.txt";
  for (const auto& row : rows) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer reserves terabytes of address space before the program starts.
    if (std::string_view(row.limit).starts_with("-v")) continue;
#endif
    SCOPED_TRACE(std::string("ulimit ") + row.limit);
    start({"-o"}, {}, {"", err}, std::string("ulimit ") + row.limit + " && exec \"$0\" \"$@\"");
    if (!row.locks) {
      EXPECT_EQ(app_->waitForExit(10s), 1);
      EXPECT_NE(nkvl_test::ReadFile(err).find("ulimit"), std::string::npos) << nkvl_test::ReadFile(err);
      EXPECT_TRUE(screenFree());
      continue;
    }
    ASSERT_TRUE(Eventually([&] { return windows_->lockWindow() && !screenFree(); }, 15s)) << "-o did not lock";
    x_->click(640, 512);
    EXPECT_TRUE(Eventually([&] { return !nowhere(kField); })) << "the lock took no press";
    EXPECT_TRUE(Eventually([&] { return nowhere(kField); })) << "the wave did not end";
    unlockWithPassword();
    kill(app_->pid(), SIGTERM);
    EXPECT_EQ(app_->waitForExit(5s), 0);
    EXPECT_EQ(nkvl_test::ReadFile(err), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Composite, LayerTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Overlay" : "NoComposite"; });

// A server that shares no memory with the program (as a display on another
// machine): the lock still appears as the desktop it covers and plays its waves.
TEST_F(LockGuardTest, WithoutSharedMemoryTheLockShowsTheDesktopAndItsWaves) {
  ASSERT_NO_FATAL_FAILURE(serve({"-screen", "0", "1280x1024x24", "-extension", "MIT-SHM"}));
  startLocked();
  EXPECT_TRUE(Eventually([&] { return x_->pixel(640, 512) == kDesktop && x_->pixel(5, 5) == kDesktop; }))
      << "the lock does not show the desktop";
  x_->click(640, 512);
  const auto box = [&] { return x_->image(440, 312, 400, 400); };
  EXPECT_TRUE(Eventually([&] {
    const auto b = box();
    return std::find(b.begin(), b.end(), nkvl_test::kFieldPixel) != b.end();
  })) << "no wave";
  EXPECT_TRUE(Eventually([&] {
    const auto b = box();
    return std::all_of(b.begin(), b.end(), [](std::uint32_t p) { return p == kDesktop; });
  })) << "the wave left a trace";
}

TEST_F(LockGuardTest, EveryScreenOfTheDisplayIsCoveredAndThePointerStaysOnTheLock) {
  ASSERT_NO_FATAL_FAILURE(serve({"-screen", "0", "1280x1024x24", "-screen", "1", "800x600x24"}));
  Attacker attacker(server_->display());
  attacker.mapWindow(1, 0, 0, 800, 600, kHostile);
  startLocked();
  // A connection whose default screen is the second one looks at it.
  const std::string screen1 = server_->display() + ".1";
  setenv("DISPLAY", screen1.c_str(), 1);
  e2e::XClient other;
  setenv("DISPLAY", server_->display().c_str(), 1);
  ASSERT_TRUE(other.connected());
  const auto screen1Shows = [&](std::uint32_t colour) {
    for (std::uint32_t p : other.image(0, 0, 800, 600))
      if (p == colour) return true;
    return false;
  };
  EXPECT_TRUE(Eventually([&] { return !screen1Shows(kHostile); })) << "the second screen is not covered";
  EXPECT_EQ(attacker.movePointerTo(1, 400, 300), 0) << "the pointer went to the second screen";

  unlockWithPassword();
  EXPECT_TRUE(Eventually([&] { return screen1Shows(kHostile); })) << "the cover stays after the unlock";
  EXPECT_EQ(attacker.movePointerTo(1, 400, 300), 1);
  // Xvfb aborts at its end when the pointer is still on its second screen.
  attacker.movePointerTo(0, 640, 512);
}

TEST_F(LockGuardTest, OtherSignalsLeaveTheLockAndTerminateEndsItCleanly) {
  ASSERT_NO_FATAL_FAILURE(serve());
  startLocked();
  // The lock covers before the program has read its settings and written the keys
  // that were missing: what it leaves is the profile once they are there.
  const std::string path = nkvl_test::TestWindowsDir() + "/win.ini";
  ASSERT_TRUE(Eventually([&] { return nkvl_test::ReadFile(path).find(profile::kAllSoundDisableKey) != std::string::npos; }));
  const std::string ini = nkvl_test::ReadFile(path);
  // What a terminal sends, what a timer or another program may send, and a fault
  // signal sent with kill: none is the program's own fault.
  for (int sig : {SIGHUP, SIGINT, SIGUSR1, SIGUSR2, SIGALRM, SIGRTMIN, SIGSEGV}) {
    SCOPED_TRACE(sig);
    kill(app_->pid(), sig);
    // Handled by now: the lock plays the wave of a press that came after it.
    x_->click(640, 512);
    EXPECT_TRUE(Eventually([&] { return !nowhere(kField); })) << "the lock took no press after the signal";
    EXPECT_TRUE(Eventually([&] { return nowhere(kField); })) << "the wave did not end";
    EXPECT_FALSE(app_->waitForExit(0ms)) << "the signal ended the program";
    EXPECT_TRUE(windows_->lockWindow());
    EXPECT_FALSE(screenFree());
  }
  unlockWithPassword();

  // Locked again from the icon, then the session ends. (Started locked, the program
  // makes its icon at the first unlock.)
  ASSERT_TRUE(Eventually([&] { return windows_->icon().has_value(); }));
  const auto icon = windows_->icon();
  x_->doubleClick(icon->x + icon->width / 2, icon->y + icon->height / 2);
  ASSERT_TRUE(Eventually([&] { return windows_->lockWindow() && !screenFree(); }));
  kill(app_->pid(), SIGTERM);
  EXPECT_EQ(app_->waitForExit(5s), 0) << "SIGTERM did not end the program with exit code 0";
  EXPECT_TRUE(screenFree());
  EXPECT_EQ(x_->grabPointer(), kGrabSuccess);
  x_->ungrabPointer();
  EXPECT_EQ(nkvl_test::ReadFile(path), ini);
}

// The lock asks no other process, locked or not: not the session bus the session
// names (nor the accessibility bus), and none that it would start (dbus-launch).
TEST_F(LockGuardTest, NoSessionBusIsAskedNorStarted) {
  serve();
  const std::string bus = nkvl_test::TestWorkDir() + "/bus";
  const std::string bin = nkvl_test::TestWorkDir() + "/bin";
  const std::string mark = nkvl_test::TestWorkDir() + "/dbus-launch-ran";
  const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(bus.size(), sizeof address.sun_path);
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", bus.c_str());
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 8), 0);
  ASSERT_EQ(mkdir(bin.c_str(), 0700), 0);
  nkvl_test::WriteFile(bin + "/dbus-launch", "#!/bin/sh\ntouch " + mark + "\nexit 1\n");
  ASSERT_EQ(chmod((bin + "/dbus-launch").c_str(), 0700), 0);
  const char* path = std::getenv("PATH");
  const std::string searched = bin + ":" + (path ? path : "/usr/bin:/bin");

  for (const bool named : {true, false}) {
    SCOPED_TRACE(named ? "the session names its bus" : "no bus named: one would be started");
    std::map<std::string, std::string> env{{"PATH", searched}};
    if (named) {
      env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + bus;
      env["AT_SPI_BUS_ADDRESS"] = "unix:path=" + bus;
    } else {
      unsetenv("DBUS_SESSION_BUS_ADDRESS");  // the program's own environment is the test's, plus env
      unsetenv("AT_SPI_BUS_ADDRESS");
    }
    startLocked(env);
    // Past the lock's first windows and their events, and the icon made after the
    // unlock, with the tray looked for.
    x_->click(640, 512);
    EXPECT_TRUE(Eventually([&] { return !nowhere(kField); })) << "the lock took no press";
    EXPECT_TRUE(Eventually([&] { return nowhere(kField); })) << "the wave did not end";
    unlockWithPassword();
    EXPECT_TRUE(Eventually([&] { return windows_->icon().has_value(); })) << "no icon after the unlock";
    kill(app_->pid(), SIGTERM);
    EXPECT_EQ(app_->waitForExit(5s), 0);
    const int asked = accept(listener, nullptr, nullptr);
    EXPECT_LT(asked, 0) << "the program connected to the session's bus";
    if (asked >= 0) close(asked);
    EXPECT_FALSE(std::filesystem::exists(mark)) << "the program ran dbus-launch";
  }
  close(listener);
}

// A client that makes the program's requests fail thousands of times fills no
// log: each kind of X error is written once, and a few lines a minute at most.
TEST_F(LockGuardTest, RepeatedXErrorsAreWrittenOncePerKind) {
  ASSERT_NO_FATAL_FAILURE(serve());
  const std::string err = nkvl_test::TestWorkDir() + "/stderr.txt";
  startLocked({}, {"", err});
  destroyLockWindows(300);
  unlockWithPassword();
  kill(app_->pid(), SIGTERM);
  ASSERT_EQ(app_->waitForExit(5s), 0);
  const std::string text = nkvl_test::ReadFile(err);
  const long lines = std::count(text.begin(), text.end(), '\n');
  EXPECT_NE(text.find("X error"), std::string::npos) << "no X error was met: the test shows nothing\n" << text;
  EXPECT_LE(lines, 6) << text;
}

// stderr on a pipe whose reader has gone (a "2>&1 | tee" after its terminal
// closed): what the program writes while locked fails, and the lock holds.
TEST_F(LockGuardTest, ADeadPipeOnStderrCannotEndTheLock) {
  ASSERT_NO_FATAL_FAILURE(serve());
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  // The program opens the pipe's other end while the reader is still there.
  startLocked({}, {"", "/proc/self/fd/" + std::to_string(fds[1])});
  close(fds[1]);
  close(fds[0]);
  // Each destroyed lock window makes requests fail and the program log them.
  destroyLockWindows(3);
  EXPECT_FALSE(app_->waitForExit(0ms)) << "the program ended with " << app_->waitForExit(0ms).value_or(-1);
  EXPECT_TRUE(windows_->lockWindow());
  EXPECT_FALSE(screenFree());
  unlockWithPassword();
  kill(app_->pid(), SIGTERM);
  EXPECT_EQ(app_->waitForExit(5s), 0);
}

// The keyboard and the pointer are the lock's before its window is mapped: a client
// that acts on the map cannot take them first. The watch holds the focus and the
// pointer until then, and sees the grabs and the map in the server's order.
TEST_F(LockGuardTest, TheGrabsAreHeldWhenTheLockWindowIsMapped) {
  ASSERT_NO_FATAL_FAILURE(serve({"-screen", "0", "1280x1024x24", "-extension", "Composite"}));
  for (const bool fromIcon : {false, true}) {
    SCOPED_TRACE(fromIcon ? "from the icon" : "-o");
    // Under the program's windows, which come later: its icon takes the clicks.
    auto watch = std::make_unique<e2e::GrabWatch>(server_->display());
    ASSERT_TRUE(watch->ready()) << "the watch did not take the focus";
    if (fromIcon) {
      start({});
      ASSERT_TRUE(Eventually([&] { return windows_->icon().has_value(); }, 15s)) << "no icon";
      ASSERT_TRUE(watch->takeFocus()) << "the watch did not take the focus back from the icon";
      const auto icon = windows_->icon();
      // Back on the watch before the program has seen the click.
      x_->doubleClickThenMove(icon->x + icon->width / 2, icon->y + icon->height / 2, 640, 512);
    } else {
      start({"-o"});
    }
    const std::vector<std::string> seen = watch->untilScreenWindowMapped(15s);
    std::string order;
    for (const std::string& s : seen) order += s + "; ";
    ASSERT_FALSE(seen.empty()) << "nothing came";
    ASSERT_EQ(seen.back(), "screen window mapped") << order;
    const auto before = [&](const char* what) {
      return std::find(seen.begin(), seen.end() - 1, what) - seen.begin();
    };
    const auto map = static_cast<std::ptrdiff_t>(seen.size() - 1);
    EXPECT_LT(before("pointer grabbed"), map) << "the pointer was free when the lock window came: " << order;
    // Once the focus has left the watch (the icon takes it at the click), the
    // keyboard's grab reaches another window.
    if (before("focus moved") == map) {
      EXPECT_LT(before("keyboard grabbed"), map) << "the keyboard was free when the lock window came: " << order;
    }
    EXPECT_EQ(before("watch took the keyboard"), map) << order;
    EXPECT_EQ(before("watch took the pointer"), map) << order;
    EXPECT_TRUE(Eventually([&] { return windows_->lockWindow() && !screenFree(); })) << "not locked";
    watch.reset();
    unlockWithPassword();
    kill(app_->pid(), SIGTERM);
    EXPECT_EQ(app_->waitForExit(5s), 0);
  }
}

// The auto-lock tool's hold on the machine's sleep (XSS_SLEEP_LOCK_FD) ends only
// once the lock window is mapped and the keyboard and the pointer are the lock's:
// the descriptor is a connection to the server whose close the watch sees in the
// server's order, after (never before) the grabs and the map.
TEST_P(LayerTest, TheSleepLockIsClosedOnlyOnceTheLockIsMappedAndHoldsTheInput) {
  ASSERT_NO_FATAL_FAILURE(serveScreen("1280x1024"));
  for (const bool fromIcon : {false, true}) {
    SCOPED_TRACE(fromIcon ? "from the icon" : "-o");
    e2e::HeldConnection hold(server_->display());
    ASSERT_TRUE(hold.window()) << "no connection of the sleep lock's";
    auto watch = std::make_unique<e2e::GrabWatch>(server_->display());
    ASSERT_TRUE(watch->ready()) << "the watch did not take the focus";
    watch->watchConnection(hold.window());
    start(fromIcon ? std::vector<std::string>{} : std::vector<std::string>{"-o"},
          {{"XSS_SLEEP_LOCK_FD", std::to_string(hold.inheritable())}});
    hold.release();
    if (fromIcon) {
      ASSERT_TRUE(Eventually([&] { return windows_->icon().has_value(); }, 15s)) << "no icon";
      ASSERT_TRUE(watch->takeFocus()) << "the watch did not take the focus back from the icon";
      const auto icon = windows_->icon();
      x_->doubleClickThenMove(icon->x + icon->width / 2, icon->y + icon->height / 2, 640, 512);
    }
    const std::vector<std::string> seen = watch->until("connection closed", 15s);
    std::string order;
    for (const std::string& s : seen) order += s + "; ";
    ASSERT_FALSE(seen.empty()) << "nothing came";
    ASSERT_EQ(seen.back(), "connection closed") << "the sleep lock was not closed: " << order;
    const auto first = [&](const char* what) { return std::find(seen.begin(), seen.end(), what) - seen.begin(); };
    const auto closed = static_cast<std::ptrdiff_t>(seen.size() - 1);
    EXPECT_LT(first("screen window mapped"), closed) << "closed before the lock window was mapped: " << order;
    EXPECT_LT(first("pointer grabbed"), closed) << "closed while the pointer was free: " << order;
    // With the focus on the watch, the keyboard's grab reaches it too.
    if (first("focus moved") == closed) {
      EXPECT_LT(first("keyboard grabbed"), closed) << "closed while the keyboard was free: " << order;
    }
    // What another client tries at the close fails.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "watch took the keyboard at the close"), 0) << order;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "watch took the pointer at the close"), 0) << order;
    watch.reset();
    ASSERT_TRUE(Eventually([&] { return windows_->lockWindow() && !screenFree(); })) << "not locked";
    unlockWithPassword();
    kill(app_->pid(), SIGTERM);
    EXPECT_EQ(app_->waitForExit(5s), 0);
  }
}

TEST_F(LockGuardTest, AWaylandSessionIsNotLockedAndSaysWhy) {
  ASSERT_NO_FATAL_FAILURE(serve());
  // On stderr in the terminal's language.
  const struct {
    const char* lang;
    const char* expected;
  } languages[] = {{"ja_JP.UTF-8",
                    "画面をロックできません。ロックできるのは X11 のセッションだけです (Wayland "
                    "のセッションでは、ほかのプログラムの入力を止められません)。\n"},
                   {"C",
                    "The screen cannot be locked: only an X11 session can be locked (in a Wayland session the "
                    "input of other programs cannot be stopped).\n"}};
  const std::map<std::string, std::string> sessions[] = {{{"WAYLAND_DISPLAY", "wayland-0"}},
                                                        {{"XDG_SESSION_TYPE", "wayland"}}};
  for (const auto& session : sessions) {
    SCOPED_TRACE(session.begin()->first);
    for (const auto& language : languages) {
      SCOPED_TRACE(language.lang);
      // -o: no lock, the reason on stderr, exit code 1.
      const std::string err = nkvl_test::TestWorkDir() + "/stderr.txt";
      std::map<std::string, std::string> env = session;
      env["NKVL_PROGRAM"] = NKVL_PROGRAM;
      env["NKVL_STDERR"] = err;
      env["QT_QPA_PLATFORM"] = "xcb";
      env["SDL_AUDIODRIVER"] = "dummy";
      env["DISPLAY"] = server_->display();
      env["LANG"] = language.lang;
      env["LC_ALL"] = env["LC_MESSAGES"] = "";
      WriteProfileString(kSection, "FieldPatternFile", patternFile().c_str());
      e2e::ChildProcess locked("/bin/sh", env, {"-c", "exec \"$NKVL_PROGRAM\" -o 2>\"$NKVL_STDERR\""});
      EXPECT_EQ(locked.waitForExit(15s), 1);
      EXPECT_NE(nkvl_test::ReadFile(err).find(language.expected), std::string::npos) << nkvl_test::ReadFile(err);
      EXPECT_TRUE(screenFree());
    }

    // From the icon: a message, and the icon stays.
    start({}, session);
    ASSERT_TRUE(Eventually([&] { return windows_->icon().has_value(); }, 15s));
    const auto icon = windows_->icon();
    x_->doubleClick(icon->x + icon->width / 2, icon->y + icon->height / 2);
    e2e::ProgramWindows boxes(*x_, "Windows Korvel");  // the program's title
    ASSERT_TRUE(Eventually([&] { return boxes.box().has_value(); })) << "no message about the refused lock";
    EXPECT_FALSE(windows_->lockWindow());
    EXPECT_TRUE(windows_->icon());
    EXPECT_TRUE(screenFree());
  }
}

TEST_F(LockGuardTest, AnotherQtPlatformStillLocksTheXDisplay) {
  ASSERT_NO_FATAL_FAILURE(serve());
  startLocked({{"QT_QPA_PLATFORM", "offscreen"}});
  EXPECT_TRUE(nowhere(kHostile));
  unlockWithPassword();
}

// Tries to take the keyboard and the pointer again and again from another client,
// counting each time it got either.
class GrabThief {
 public:
  // On $DISPLAY.
  GrabThief()
      : thread_([this] {
          e2e::XClient x;
          while (!stop_) {
            for (const bool keyboard : {true, false}) {
              std::atomic<bool>& held = keyboard ? keyboardHeld_ : pointerHeld_;
              if ((keyboard ? x.grabKeyboard() : x.grabPointer()) != kGrabSuccess) {
                held = true;  // someone holds it: the lock, as nobody else grabs
                continue;
              }
              ++taken_;
              if (held) ++takenOnceHeld_;
              keyboard ? x.ungrabKeyboard() : x.ungrabPointer();
            }
            ++tries_;
          }
        }) {}
  ~GrabThief() { stop(); }
  GrabThief(const GrabThief&) = delete;
  GrabThief& operator=(const GrabThief&) = delete;
  // Stops; the number of grabs it got.
  int stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return taken_;
  }
  int tries() const { return tries_; }
  // The grabs it got of a device that the lock had held before.
  int takenOnceHeld() const { return takenOnceHeld_; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<bool> keyboardHeld_{false};
  std::atomic<bool> pointerHeld_{false};
  std::atomic<int> takenOnceHeld_{0};
  std::atomic<int> taken_{0};
  std::atomic<int> tries_{0};
  std::thread thread_;
};

// The program dies (a kill, a crash, an abort) or hangs while locked: from before
// it until the unlock no pixel of the live desktop shows and no other client gets
// the keyboard or the pointer; the keeper says so on the screen, a wrong password
// keeps the lock, the password unlocks, and only then does the nkvl that was
// started end, with code 3.
TEST_F(LockGuardTest, TheProgramsDeathOrHangOpensNothingAndThePasswordStillUnlocks) {
  serve();
  // A fault sent by another process is ignored (the program takes it for no fault):
  // the crashes are made inside the program, with the debugger's help.
  const auto inside = [](pid_t pid, std::vector<std::string> commands) {
    std::vector<std::string> args{"-p", std::to_string(pid), "-batch", "-nx"};
    for (std::string& c : commands) args.insert(args.end(), {"-ex", std::move(c)});
    e2e::ChildProcess gdb("/usr/bin/gdb", {}, args, {"/dev/null", "/dev/null"});
    EXPECT_EQ(gdb.waitForExit(60s), 0) << "gdb could not reach the program";
  };
  const struct {
    const char* name;
    std::function<void(pid_t)> kill;
  } rows[] = {
      {"SIGKILL", [](pid_t pid) { ::kill(pid, SIGKILL); }},
      {"a crash (SIGSEGV)", [&](pid_t pid) { inside(pid, {"set $pc = 0"}); }},
      // abort() as if called: the stack as a call leaves it.
      {"an abort (SIGABRT)",
       [&](pid_t pid) { inside(pid, {"set $sp = ($sp & ~15) - 8", "set $pc = (long) &abort"}); }},
      {"a hang (SIGSTOP)", [](pid_t pid) { ::kill(pid, SIGSTOP); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    startLocked();
    const pid_t program = e2e::FirstChildOf(app_->pid());
    ASSERT_GT(program, 0) << "the keeper started no program";
    // A window under the lock that paints itself all the time: the live desktop.
    e2e::Victim victim(server_->display(), 0, kVictim);
    ASSERT_TRUE(Eventually([&] { return victim.mapped(); }));
    GrabThief thief;
    int looks = 0, seen = 0;
    const auto look = [&] {
      ++looks;
      seen += !nowhere(kVictim);
      return false;
    };
    look();
    row.kill(program);
    // The notice: white on black in the middle of the screen.
    const auto notice = [&] {
      look();
      for (std::uint32_t p : x_->image(320, 400, 640, 224))
        if (p == 0xFFFFFF) return true;
      return false;
    };
    ASSERT_TRUE(Eventually(notice, 20s)) << "the keeper shows no notice";
    x_->type(U"wrong");
    x_->key(XK_Return);
    EXPECT_FALSE(app_->waitForExit(300ms)) << "a wrong password ended the lock";
    look();
    EXPECT_EQ(thief.stop(), 0) << "another client took the input in " << thief.tries() << " tries";
    EXPECT_EQ(seen, 0) << "the live desktop showed in " << seen << " of " << looks << " looks";
    x_->type(U"kvl");
    x_->key(XK_Return);
    EXPECT_EQ(app_->waitForExit(5s), 3) << "the keeper did not end after the password";
    EXPECT_TRUE(screenFree());
    EXPECT_TRUE(Eventually([&] { return !nowhere(kVictim); })) << "the desktop does not show after the unlock";
    kill(program, SIGKILL);  // the stopped one
  }
}

// The keeper killed while locked: the program keeps the lock (the grabs on its own
// connection, a layer of its own), and the password unlocks as ever.
TEST_P(LayerTest, TheKeepersDeathOpensNothing) {
  serveScreen("1280x1024");
  startLocked();
  const pid_t program = e2e::FirstChildOf(app_->pid());
  ASSERT_GT(program, 0);
  e2e::Victim victim(server_->display(), 0, kVictim);
  ASSERT_TRUE(Eventually([&] { return victim.mapped(); }));
  int looks = 0, seen = 0;
  kill(app_->pid(), SIGKILL);
  EXPECT_EQ(app_->waitForExit(5s), 128 + SIGKILL);
  const auto t0 = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - t0 < 1s) {
    ++looks;
    seen += !nowhere(kVictim);
  }
  EXPECT_EQ(seen, 0) << "the live desktop showed in " << seen << " of " << looks << " looks";
  EXPECT_FALSE(screenFree());
  x_->click(640, 512);
  EXPECT_TRUE(Eventually([&] { return !nowhere(kField); }, 2s)) << "a press set off no wave";
  unlockWithPassword();
  kill(program, SIGTERM);
}

// A client that grabs in a tight loop from before the start: once the lock has
// the keyboard (or the pointer), the client never gets it again until the unlock.
TEST_F(LockGuardTest, AGrabThiefNeverGetsTheInputOnceTheLockHasIt) {
  serve();
  for (int run = 0; run < 10; ++run) {
    SCOPED_TRACE("start " + std::to_string(run + 1));
    GrabThief thief;
    // Seen without a grab of the test's own, which the thief would take for the lock's.
    start({"-o"});
    ASSERT_TRUE(Eventually([&] { return windows_->lockWindow().has_value(); }, 15s)) << "-o did not lock";
    EXPECT_TRUE(Eventually([&] { return thief.tries() > 0; }));
    thief.stop();
    EXPECT_EQ(thief.takenOnceHeld(), 0) << "the thief got the input " << thief.takenOnceHeld() << " times";
    kill(app_->pid(), SIGTERM);
    EXPECT_EQ(app_->waitForExit(5s), 0);
  }
}

// Unlocked, the keeper holds nothing: no grab, no window of its own.
TEST_F(LockGuardTest, UnlockedTheKeeperHoldsNothing) {
  serve();
  startLocked();
  unlockWithPassword();
  for (const e2e::WindowInfo& w : x_->viewableOverrideRedirectWindows())
    EXPECT_FALSE(w.width == x_->screenWidth() && w.height == x_->screenHeight()) << "a cover stays: " << w.id;
  kill(app_->pid(), SIGTERM);
  EXPECT_EQ(app_->waitForExit(5s), 0);
}

}  // namespace
