// The program on the desktops people use, each on a private X server of its own:
// a system tray (trayer) holds its icon, a window manager (openbox) runs from the
// start of the session and frames its dialogs and boxes.
#include <X11/keysym.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "desktop.h"
#include "program_fixture.h"
#include "xvfb_server.h"

// After every header of the tests: Xlib's macros (None, Status ...) would break them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using namespace std::chrono_literals;
using e2e::Eventually;

// Started before the fixture's X client connects: everything of the test runs on
// this server.
class PrivateServer {
 protected:
  PrivateServer() : server_({"-screen", "0", "1280x1024x24"}) {
    if (const char* d = std::getenv("DISPLAY")) before_ = d;
    if (!server_.display().empty()) setenv("DISPLAY", server_.display().c_str(), 1);
  }
  ~PrivateServer() {
    if (before_) {
      setenv("DISPLAY", before_->c_str(), 1);
    } else {
      unsetenv("DISPLAY");
    }
  }

  e2e::XvfbServer server_;
  std::optional<std::string> before_;
};

// What the test reads of the windows itself: their window-manager properties.
class Properties {
 public:
  Properties() : d_(XOpenDisplay(nullptr)) {}
  ~Properties() {
    if (d_) XCloseDisplay(d_);
  }
  Properties(const Properties&) = delete;
  Properties& operator=(const Properties&) = delete;

  std::vector<std::string> atoms(unsigned long window, const char* property) {
    std::vector<std::string> names;
    for (unsigned long atom : items(window, property, XA_ATOM))
      if (char* name = XGetAtomName(d_, atom)) {
        names.emplace_back(name);
        XFree(name);
      }
    return names;
  }
  unsigned long transientFor(unsigned long window) {
    Window parent = None;
    return XGetTransientForHint(d_, window, &parent) ? parent : None;
  }
  bool selectionOwned(const char* selection) {
    return XGetSelectionOwner(d_, XInternAtom(d_, selection, False)) != None;
  }
  // The window manager has framed the window and shows it.
  bool framed(unsigned long window) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d_, window, &root, &parent, &children, &n)) return false;
    if (children) XFree(children);
    XWindowAttributes a;
    return parent != root && XGetWindowAttributes(d_, window, &a) && a.map_state == IsViewable &&
           !items(window, "_NET_WM_ALLOWED_ACTIONS", XA_ATOM).empty();
  }
  // The window's frame: its ancestor among the root's children, where it shows.
  e2e::WindowInfo frameOf(unsigned long window) {
    Window w = window, root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    while (XQueryTree(d_, w, &root, &parent, &children, &n) && parent != root) {
      if (children) XFree(children);
      children = nullptr;
      w = parent;
    }
    if (children) XFree(children);
    XWindowAttributes a{};
    XGetWindowAttributes(d_, w, &a);
    return e2e::WindowInfo{w, a.x, a.y, a.width + 2 * a.border_width, a.height + 2 * a.border_width};
  }
  // What Motif's hints ask of a window manager: flags, functions, decorations.
  std::vector<unsigned long> motifHints(unsigned long window) {
    return items(window, "_MOTIF_WM_HINTS", XInternAtom(d_, "_MOTIF_WM_HINTS", False));
  }
  // A window of ours becomes the session's desktop: a window manager keeps it at
  // the bottom, unframed, as a file manager's desktop window.
  void makeDesktop(unsigned long window) {
    const Atom type = XInternAtom(d_, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
    XChangeProperty(d_, window, XInternAtom(d_, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&type), 1);
    XSync(d_, False);
  }
  // A round trip through the window manager: it answers a request for the frame
  // of a window it does not manage once it has handled everything before (a window
  // that went, the focus it then gave elsewhere). False without an answer.
  bool windowManagerSettled() {
    const Window probe = XCreateSimpleWindow(d_, DefaultRootWindow(d_), 0, 0, 1, 1, 0, 0, 0);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = probe;
    e.xclient.message_type = XInternAtom(d_, "_NET_REQUEST_FRAME_EXTENTS", False);
    e.xclient.format = 32;
    XSendEvent(d_, DefaultRootWindow(d_), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XSync(d_, False);
    const bool answered = Eventually([&] { return !items(probe, "_NET_FRAME_EXTENTS", XA_CARDINAL).empty(); });
    XDestroyWindow(d_, probe);
    XSync(d_, False);
    return answered;
  }
  // The window a window manager names on the root exists while it runs.
  bool windowManagerRuns() {
    const std::vector<unsigned long> check = items(DefaultRootWindow(d_), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    XWindowAttributes a;
    return !check.empty() && XGetWindowAttributes(d_, check.front(), &a);
  }

  // Our icon in the tray: a viewable window of the program inside another client's.
  std::optional<e2e::WindowInfo> trayIcon() {
    std::optional<e2e::WindowInfo> found;
    std::function<void(Window, bool)> walk = [&](Window parent, bool nested) {
      Window root = 0, up = 0, *children = nullptr;
      unsigned n = 0;
      if (!XQueryTree(d_, parent, &root, &up, &children, &n)) return;
      for (unsigned i = 0; i < n && !found; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(d_, children[i], &a) || a.map_state != IsViewable) continue;
        XClassHint hint{};
        const bool ours = XGetClassHint(d_, children[i], &hint) && hint.res_name && std::string(hint.res_name) == "nkvl";
        if (hint.res_name) XFree(hint.res_name);
        if (hint.res_class) XFree(hint.res_class);
        if (ours && nested) {
          e2e::WindowInfo w;
          w.id = children[i];
          Window child = 0;
          XTranslateCoordinates(d_, children[i], DefaultRootWindow(d_), 0, 0, &w.x, &w.y, &child);
          w.width = a.width;
          w.height = a.height;
          found = w;
        }
        walk(children[i], true);
      }
      if (children) XFree(children);
    };
    walk(DefaultRootWindow(d_), false);
    return found;
  }

  // Asks the window manager to minimise the window, as a pager or the frame's
  // button does; "back" once the window was unmapped and mapped again after it.
  std::string minimisedComesBack(unsigned long window) {
    XSelectInput(d_, window, StructureNotifyMask);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(d_, "WM_CHANGE_STATE", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = IconicState;
    XSendEvent(d_, DefaultRootWindow(d_), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XSync(d_, False);
    bool unmapped = false, back = false;
    Eventually([&] {
      while (XCheckWindowEvent(d_, window, StructureNotifyMask, &e)) {
        unmapped = unmapped || e.type == UnmapNotify;
        back = back || (unmapped && e.type == MapNotify);
      }
      return back;
    });
    XSelectInput(d_, window, NoEventMask);
    return back ? "back" : unmapped ? "minimised" : "never minimised";
  }

 private:
  std::vector<unsigned long> items(unsigned long window, const char* property, Atom type) {
    Atom actual = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> out;
    if (XGetWindowProperty(d_, window, XInternAtom(d_, property, False), 0, 1024, False, type, &actual, &format, &n,
                           &after, &data) == Success &&
        data && format == 32)
      out.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + n);
    if (data) XFree(data);
    return out;
  }

  Display* d_;
};

class DesktopTest : protected PrivateServer, public e2e::DialogsTest {
 protected:
  void SetUp() override {
    NKVL_REQUIRE(!server_.display().empty(), "needs a private Xvfb (/usr/bin/Xvfb), which did not start");
    e2e::DialogsTest::SetUp();
  }
  // A desktop program of the user's session, beside ours (a full path: it is not looked up).
  void startPeer(const std::string& program, const std::vector<std::string>& args) {
    peers_.push_back(std::make_unique<e2e::ChildProcess>(program, std::map<std::string, std::string>{}, args,
                                                         e2e::ChildProcess::Output{"/dev/null", "/dev/null"}));
    ASSERT_TRUE(peers_.back()->started()) << program;
  }
  bool popupShown() { return !x_.viewableOverrideRedirectWindows().empty(); }
  // The clicks just sent opened no menu. The program has handled them once it
  // answers a ping sent after them; a single click's menu waits for the
  // double-click interval, so none comes for longer than that; and none by the
  // time the program answers a second ping (a timer that is due runs before).
  bool clicksOpenedNoMenu(unsigned long programWindow) {
    if (!x_.ping(programWindow) || Eventually([&] { return popupShown(); }, 1s)) return false;
    return x_.ping(programWindow) && !popupShown();
  }
  // A window manager runs the session before the program starts, as after a login;
  // the fixture's desktop window is the session's desktop.
  void startWindowManager() {
    props_.makeDesktop(desktop_);
    startPeer("/usr/bin/openbox", {});
    ASSERT_TRUE(Eventually([&] { return props_.windowManagerRuns(); })) << "openbox did not start";
  }
  // The window manager, then the program, have handled what came before (a window
  // that went or came, the frame and focus given meanwhile): a click on the icon sent
  // now is the next thing either sees.
  void settle() {
    ASSERT_TRUE(props_.windowManagerSettled()) << "the window manager does not answer";
    const auto icon = windows_.icon();
    ASSERT_TRUE(icon && x_.ping(icon->id)) << "the icon does not answer a ping";
  }
  // The icon's menu, opened by one click.
  void openIconMenu() {
    const auto icon = windows_.icon();
    ASSERT_TRUE(icon) << "no icon";
    x_.click(icon->x + icon->width / 2, icon->y + icon->height / 2);
    ASSERT_TRUE(e2e::PopupTakesKeys(x_)) << "a click on the icon opened no menu";
  }
  // A session under a window manager: openbox runs from before the program's first
  // start (its message answered, then closed from the icon's menu) and its start;
  // the icon's menu has opened once.
  void startSession() {
    startWindowManager();
    start({}, true);
    ASSERT_TRUE(Eventually([&] { return windows_.icon().has_value(); }, 15s));
    settle();
    openIconMenu();
    x_.key(XK_Up);  // the last item: close
    x_.key(XK_Return);
    ASSERT_EQ(app_->waitForExit(5s), 0);
    start();
    ASSERT_TRUE(Eventually([&] { return windows_.icon().has_value(); }, 15s));
    settle();
    openIconMenu();
    x_.key(XK_Escape);
    ASSERT_TRUE(Eventually([&] { return !popupShown(); }));
  }
  // The window manager shows the dialog in a frame of its own, with the focus.
  e2e::WindowInfo framedWithFocus(e2e::ProgramWindows& dialog) {
    const auto settled = [&] {
      return dialog.box() && props_.framed(dialog.box()->id) && x_.focusWindow() == dialog.box()->id && !popupShown();
    };
    return settledDialog(dialog, settled, "not framed, or without the focus");
  }
  // Picks the item at this place of the icon's menu; the dialog or box it opens is
  // framed, with the focus.
  e2e::WindowInfo openFromMenu(int item, e2e::ProgramWindows& dialog) {
    openIconMenu();
    for (int n = 0; n <= item; ++n) x_.key(XK_Down);
    x_.key(XK_Return);
    return framedWithFocus(dialog);
  }
  // After a minimise the window manager may keep the focus elsewhere, as openbox
  // keeps it from a window that asks for it: a click on the window's ground (its
  // bottom left corner) gives it the focus, as a person would.
  bool focus(const e2e::WindowInfo& w) {
    if (Eventually([&] { return x_.focusWindow() == w.id; }, 500ms)) return true;
    x_.click(w.x + 4, w.y + w.height - 4);
    return Eventually([&] { return x_.focusWindow() == w.id; });
  }
  // A window manager knows it for a dialog it may neither resize nor maximise,
  // transient for its owner (the program's icon, or the dialog it came from), and
  // loses it to no minimise. No window manager is asked for a minimise or maximise
  // button (Motif's hints); openbox offers the minimise of every dialog whatever
  // they say, and the dialog comes back from it.
  void expectDialog(const e2e::WindowInfo& w, unsigned long owner, const char* what) {
    SCOPED_TRACE(what);
    const std::vector<std::string> type = props_.atoms(w.id, "_NET_WM_WINDOW_TYPE");
    ASSERT_FALSE(type.empty());
    EXPECT_EQ(type.front(), "_NET_WM_WINDOW_TYPE_DIALOG");
    const std::vector<std::string> actions = props_.atoms(w.id, "_NET_WM_ALLOWED_ACTIONS");
    EXPECT_FALSE(actions.empty()) << "the window manager does not manage it";
    for (const char* refused : {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"})
      EXPECT_EQ(std::count(actions.begin(), actions.end(), refused), 0) << refused;
    constexpr unsigned long kFunctions = 1, kDecorations = 2, kAll = 1, kMinimise = 8, kMaximise = 16, kDecorMinimise = 32,
                            kDecorMaximise = 64;
    const std::vector<unsigned long> motif = props_.motifHints(w.id);
    ASSERT_GE(motif.size(), 3u) << "no Motif hints";
    EXPECT_TRUE((motif[0] & kFunctions) && !(motif[1] & (kAll | kMinimise | kMaximise))) << "functions " << motif[1];
    EXPECT_TRUE((motif[0] & kDecorations) && !(motif[2] & (kAll | kDecorMinimise | kDecorMaximise)))
        << "decorations " << motif[2];
    EXPECT_EQ(props_.transientFor(w.id), owner);
    EXPECT_EQ(props_.minimisedComesBack(w.id), "back");
  }
  // Drawn: more than one colour (an unpainted window is its background alone) and,
  // given the screen before it came, not what was there (a window without a
  // background keeps showing it).
  bool painted(const e2e::WindowInfo& w, const std::vector<std::uint32_t>& screenBefore = {}) {
    const std::vector<std::uint32_t> pixels = x_.image(w.x, w.y, w.width, w.height);
    if (pixels.empty() || std::all_of(pixels.begin(), pixels.end(), [&](std::uint32_t p) { return p == pixels.front(); }))
      return false;
    if (screenBefore.empty()) return true;
    for (int y = 0; y < w.height; ++y)
      for (int x = 0; x < w.width; ++x)
        if (pixels[static_cast<std::size_t>(y * w.width + x)] !=
            screenBefore[static_cast<std::size_t>((w.y + y) * x_.screenWidth() + w.x + x)])
          return true;
    return false;
  }

  Properties props_;
  std::vector<std::unique_ptr<e2e::ChildProcess>> peers_;
};

TEST_F(DesktopTest, InATrayTheDoubleClickLocksEitherClickOpensTheMenuAndItsDialogsBelongToTheIcon) {
  prepare();
  startPeer("/usr/bin/trayer", {"--edge", "bottom", "--align", "right", "--widthtype", "pixel", "--width", "120",
                       "--height", "32"});
  ASSERT_TRUE(Eventually([&] { return props_.selectionOwned("_NET_SYSTEM_TRAY_S0"); })) << "no tray";
  start();
  ASSERT_TRUE(Eventually([&] { return props_.trayIcon().has_value(); }, 15s)) << "no icon in the tray";
  EXPECT_FALSE(windows_.icon()) << "a desktop tile beside the tray icon";
  auto icon = props_.trayIcon();
  x_.doubleClick(icon->x + icon->width / 2, icon->y + icon->height / 2);
  ASSERT_TRUE(Eventually([&] { return windows_.lockWindow().has_value(); })) << "the double click did not lock";
  EXPECT_FALSE(screenFree());

  unlockWith(U"");
  ASSERT_TRUE(Eventually([&] { return !windows_.lockWindow() && props_.trayIcon() && screenFree(); }))
      << "the icon is not back in the tray";
  EXPECT_FALSE(popupShown()) << "the double click opened the menu too";
  icon = props_.trayIcon();
  const int cx = icon->x + icon->width / 2, cy = icon->y + icon->height / 2;
  x_.click(cx, cy);
  ASSERT_TRUE(e2e::PopupTakesKeys(x_)) << "a click opened no menu";
  x_.key(XK_Escape);
  ASSERT_TRUE(Eventually([&] { return !popupShown(); }));

  // The context-menu click opens the menu too; its About box is transient for the
  // tray icon, and meanwhile neither click opens a menu.
  x_.click(cx, cy, 3);
  ASSERT_TRUE(e2e::PopupTakesKeys(x_)) << "the context-menu click opened no menu";
  for (int n = 0; n <= kAboutItem; ++n) x_.key(XK_Down);
  x_.key(XK_Return);
  ASSERT_TRUE(Eventually([&] { return about_.box() && x_.focusWindow() == about_.box()->id; })) << "no About box";
  EXPECT_EQ(props_.transientFor(about_.box()->id), icon->id);
  x_.click(cx, cy);
  x_.click(cx, cy, 3);
  EXPECT_TRUE(clicksOpenedNoMenu(about_.box()->id)) << "the tray icon opened its menu under the About box";
  x_.click(about_.box()->x + 4, about_.box()->y + about_.box()->height - 4);
  ASSERT_TRUE(Eventually([&] { return about_.box() && x_.focusWindow() == about_.box()->id; }));
  x_.key(XK_Return);
  EXPECT_TRUE(closes(about_));
}

// A session under a window manager: each dialog and box is a dialog it may neither
// resize nor maximise, that no minimise loses.
TEST_F(DesktopTest, UnderAWindowManagerEveryDialogAndBoxIsADialogThatNoMinimiseLoses) {
  startSession();
  ASSERT_TRUE(Eventually([&] { return windows_.icon().has_value(); }, 15s));
  const unsigned long icon = windows_.icon()->id;
  e2e::ProgramWindows colour{x_, "色調整"}, sound{x_, "効果音・ＢＧＭ"};
  const struct {
    const char* name;
    int item;
    e2e::ProgramWindows& dialog;
  } dialogs[] = {{"About", kAboutItem, about_},
                 {"password", kPasswordItem, password_},
                 {"colours", kColourItem, colour},
                 {"sounds", kSoundItem, sound}};
  for (const auto& d : dialogs) {
    const e2e::WindowInfo w = openFromMenu(d.item, d.dialog);
    expectDialog(w, icon, d.name);
    screenshot(w, std::string("framed-") + d.name);
    ASSERT_TRUE(focus(w)) << d.name;
    x_.key(d.item == kAboutItem ? XK_Return : XK_Escape);
    ASSERT_TRUE(closes(d.dialog)) << d.name;
    settle();
  }

  // The lock's reminder: a plain MB_OK box, no icon beside its text.
  e2e::ProgramWindows reminder{x_, "Confirm Password"};
  const e2e::WindowInfo box = openFromMenu(kLockItem, reminder);
  // Once painted (not black), the band left of the text is the box's ground alone.
  const auto plainBand = [&] {
    const std::vector<std::uint32_t> band = x_.image(box.x, box.y, 28, box.height);
    return band.front() != 0 && std::all_of(band.begin(), band.end(), [&](std::uint32_t p) { return p == band.front(); });
  };
  EXPECT_TRUE(Eventually(plainBand)) << "something is drawn left of the box's text";
  screenshot(box, "reminder");
  expectDialog(box, icon, "reminder");
  ASSERT_TRUE(focus(box));
  x_.key(XK_Return);
  ASSERT_TRUE(Eventually([&] { return windows_.lockWindow().has_value(); }));
  unlockWith(U"");
  ASSERT_TRUE(Eventually([&] { return windows_.icon() && !windows_.lockWindow(); }));
}

// Beside a compositing manager (one that draws into the overlay, one that paints
// the root over everything) the lock shows what it shows without one: the desktop
// as it was, or black with --hide-desktop, and the waves of a press.
TEST_F(DesktopTest, BesideACompositingManagerTheLockShowsItsPictureAndItsWaves) {
  const struct {
    const char* name;
    std::string program;
    std::vector<std::string> args;
  } compositors[] = {{"picom", "/usr/bin/picom", {"--backend", "xrender"}}, {"xcompmgr", "/usr/bin/xcompmgr", {}}};
  prepare();
  for (const auto& cm : compositors) {
    SCOPED_TRACE(cm.name);
    NKVL_REQUIRE(access(cm.program.c_str(), X_OK) == 0, "needs " + cm.program);
    startPeer(cm.program, cm.args);
    ASSERT_TRUE(Eventually([&] { return props_.selectionOwned("_NET_WM_CM_S0"); })) << "no compositing manager";
    for (const bool hide : {false, true}) {
      SCOPED_TRACE(hide ? "--hide-desktop" : "the desktop as it was");
      const std::uint32_t ground = hide ? 0x000000 : e2e::kDesktop;
      start(hide ? std::vector<std::string>{"-o", "--hide-desktop"} : std::vector<std::string>{"-o"});
      ASSERT_TRUE(Eventually([&] { return windows_.lockWindow().has_value() && !screenFree(); }, 15s));
      ASSERT_TRUE(Eventually([&] { return x_.pixel(10, 10) == ground && x_.pixel(1270, 1010) == ground; }))
          << "the lock does not show its ground";
      const Wave wave = pressAndWatch(640, 512, 1, nkvl_test::kFieldPixel, ground);
      EXPECT_GT(wave.pictures, 0) << "a press drew no wave";
      EXPECT_TRUE(wave.cleanAfter);
      x_.key(XK_Return);  // no password set
      ASSERT_TRUE(Eventually([&] { return windows_.icon().has_value() && screenFree(); })) << "no unlock";
      closeFromIconMenu();
      ASSERT_EQ(app_->waitForExit(5s), 0);
    }
    kill(peers_.back()->pid(), SIGTERM);
    ASSERT_TRUE(Eventually([&] { return !props_.selectionOwned("_NET_WM_CM_S0"); })) << cm.name << " stays";
  }
}

// The lock's reminder shows the password in clear; the lock's picture of the
// desktop, taken just after it, must hold no trace of it, nor of its frame,
// however slowly the window manager takes the frame away (stopped here, so that
// it never does until the lock shows).
TEST_F(DesktopTest, TheReminderLeavesNoTraceInTheLockPictureHoweverSlowTheWindowManager) {
  ASSERT_NE(WriteProfileString(e2e::kSection, profile::kPasswordKey, "secret1"), 0);
  startSession();
  e2e::ProgramWindows reminder{x_, "Confirm Password"};
  const e2e::WindowInfo box = openFromMenu(kLockItem, reminder);
  ASSERT_TRUE(Eventually([&] { return painted(box); })) << "the reminder never painted";
  const e2e::WindowInfo frame = props_.frameOf(box.id);
  ASSERT_NE(frame.id, box.id) << "the reminder is not framed";
  ASSERT_EQ(kill(peers_.front()->pid(), SIGSTOP), 0);
  x_.key(XK_Return);
  ASSERT_TRUE(Eventually([&] { return windows_.lockWindow().has_value(); }, 10s)) << "no lock";
  ASSERT_TRUE(x_.ping(windows_.lockWindow()->id));  // its picture drawn by now
  const std::vector<std::uint32_t> shown = x_.image(frame.x, frame.y, frame.width, frame.height);
  const auto traces = std::count_if(shown.begin(), shown.end(), [](std::uint32_t p) { return p != e2e::kDesktop; });
  ASSERT_EQ(kill(peers_.front()->pid(), SIGCONT), 0);
  screenshot(frame, "lock-where-the-reminder-was");
  EXPECT_EQ(traces, 0) << "pixels of the reminder or its frame in the lock's picture";
  unlockWith(U"secret1");
  ASSERT_TRUE(Eventually([&] { return windows_.icon() && !windows_.lockWindow(); }));
}

// Lock after lock from the menu, each after its reminder, the window manager on a
// core that two busy loops share with it: slow to take a frame away. No lock's
// picture holds a pixel of the reminder or its frame. NKVL_E2E_LOCK_ROUNDS sets
// how many (20).
TEST_F(DesktopTest, NoLockFromTheMenuPicturesTheReminderOnABusyCore) {
  NKVL_REQUIRE(std::system("taskset -c 0 true") == 0, "needs taskset (util-linux)");
  const char* asked = std::getenv("NKVL_E2E_LOCK_ROUNDS");
  const int rounds = asked ? std::max(1, std::atoi(asked)) : 20;
  for (int n = 0; n < 2; ++n) startPeer("/usr/bin/taskset", {"-c", "0", "/bin/sh", "-c", "while :; do :; done"});
  ASSERT_NE(WriteProfileString(e2e::kSection, profile::kPasswordKey, "secret1"), 0);
  props_.makeDesktop(desktop_);
  startPeer("/usr/bin/taskset", {"-c", "0", "/usr/bin/openbox"});
  ASSERT_TRUE(Eventually([&] { return props_.windowManagerRuns(); })) << "openbox did not start";
  prepare();
  start();
  e2e::ProgramWindows reminder{x_, "Confirm Password"};
  int traced = 0;
  for (int n = 0; n < rounds; ++n) {
    SCOPED_TRACE(n);
    ASSERT_TRUE(Eventually([&] { return windows_.icon().has_value(); }, 15s));
    settle();
    const e2e::WindowInfo box = openFromMenu(kLockItem, reminder);
    ASSERT_TRUE(Eventually([&] { return painted(box); })) << "the reminder never painted";
    const e2e::WindowInfo frame = props_.frameOf(box.id);
    x_.key(XK_Return);
    ASSERT_TRUE(Eventually([&] { return windows_.lockWindow().has_value(); }, 10s)) << "no lock";
    ASSERT_TRUE(x_.ping(windows_.lockWindow()->id));
    const std::vector<std::uint32_t> shown = x_.image(frame.x, frame.y, frame.width, frame.height);
    if (std::any_of(shown.begin(), shown.end(), [](std::uint32_t p) { return p != e2e::kDesktop; })) {
      screenshot(frame, "reminder-trace-" + std::to_string(n));
      ++traced;
    }
    unlockWith(U"secret1");
    ASSERT_TRUE(Eventually([&] { return !windows_.lockWindow(); })) << "no unlock";
  }
  EXPECT_EQ(traced, 0) << "locks whose picture held the reminder, of " << rounds;
}

// Under a window manager, while the About box is open the icon opens no menu;
// another client destroys the box: it ends as if cancelled and the program goes
// on. So does a message box.
TEST_F(DesktopTest, ADestroyedDialogOrBoxEndsAndTheProgramGoesOn) {
  startSession();
  const e2e::WindowInfo about = openFromMenu(kAboutItem, about_);
  const auto icon = windows_.icon();
  ASSERT_TRUE(icon);
  x_.click(icon->x + icon->width / 2, icon->y + icon->height / 2);
  EXPECT_TRUE(clicksOpenedNoMenu(about.id)) << "the icon's menu opened under the About box";
  x_.destroy(about.id);
  ASSERT_TRUE(closes(about_)) << "the About box stays";
  // The icon works again once the program has ended the lost box: its menu opens.
  ASSERT_TRUE(Eventually([&] {
    x_.click(icon->x + icon->width / 2, icon->y + icon->height / 2);
    return e2e::PopupTakesKeys(x_, 500ms);
  })) << "the icon stays inert";
  x_.key(XK_Escape);
  ASSERT_TRUE(Eventually([&] { return !popupShown(); }));
  openFromMenu(kPasswordItem, password_);
  x_.key(XK_Escape);
  ASSERT_TRUE(closes(password_));
  settle();

  // A destroyed box answers as closed: the lock's reminder (MB_OK) gives OK, and
  // the lock comes.
  e2e::ProgramWindows reminder{x_, "Confirm Password"};
  openFromMenu(kLockItem, reminder);
  ASSERT_TRUE(reminder.box().has_value()) << "no reminder";
  x_.destroy(reminder.box()->id);
  ASSERT_TRUE(Eventually([&] { return windows_.lockWindow().has_value(); })) << "the program waits for the lost box";
  unlockWith(U"");
  EXPECT_TRUE(Eventually([&] { return windows_.icon() && !windows_.lockWindow(); }));
}

// The file-open dialog, under a window manager: it speaks Japanese like the rest
// of the program, it is a dialog of the sound dialog and so is its own box for a
// file that is not there (painted), and it ends as cancelled when another client
// destroys it.
TEST_F(DesktopTest, TheFileDialogIsAJapaneseDialogAndADestroyedOneIsCancelled) {
  startSession();
  e2e::ProgramWindows sound{x_, "効果音・ＢＧＭ"};
  const e2e::WindowInfo dialog = openFromMenu(kSoundItem, sound);
  // 参照 (browse), at 166, 55 dialog units of the 196 x 119 dialog.
  x_.click(dialog.x + dialog.width * 166 / 196, dialog.y + dialog.height * 55 / 119);
  e2e::ProgramWindows files{x_, "開く"};
  const e2e::WindowInfo opened = framedWithFocus(files);
  ASSERT_NE(opened.id, 0u) << "no file dialog titled in Japanese";
  ASSERT_TRUE(Eventually([&] { return painted(opened); }));
  screenshot(opened, "file-open");
  expectDialog(opened, dialog.id, "file-open");

  ASSERT_TRUE(focus(opened));
  x_.type(U"missing.wav");
  const std::vector<std::uint32_t> before = x_.image(0, 0, x_.screenWidth(), x_.screenHeight());
  x_.key(XK_Return);
  // The box says so in Japanese too, under the dialog's title.
  std::optional<e2e::WindowInfo> missing;
  ASSERT_TRUE(Eventually([&] {
    for (const e2e::WindowInfo& w : x_.viewableWindows("開く"))
      if (w.id != opened.id && props_.framed(w.id) && x_.focusWindow() == w.id) missing = w;
    return missing.has_value();
  })) << "no box for a file that is not there";
  EXPECT_TRUE(Eventually([&] { return painted(*missing, before); })) << "the box is never painted";
  screenshot(*missing, "file-not-found");
  expectDialog(*missing, opened.id, "file not found");
  ASSERT_TRUE(focus(*missing));
  x_.key(XK_Return);
  ASSERT_TRUE(Eventually([&] { return x_.viewableWindows("開く").size() == 1; })) << "the box stays";

  x_.destroy(opened.id);
  EXPECT_TRUE(closes(files));
  // The sound dialog takes input again (its first label, at 8, 7 dialog units, is
  // drawn black, not grey): Escape cancels it.
  const auto enabled = [&] {
    const std::vector<std::uint32_t> label =
        x_.image(dialog.x + 8 * dialog.width / 196, dialog.y + 7 * dialog.height / 119, 66 * dialog.width / 196,
                 8 * dialog.height / 119);
    return std::any_of(label.begin(), label.end(), [](std::uint32_t p) { return (p & 0xC0C0C0) == 0; });
  };
  ASSERT_TRUE(Eventually(enabled)) << "the sound dialog stays disabled";
  ASSERT_TRUE(focus(dialog));
  x_.key(XK_Escape);
  EXPECT_TRUE(closes(sound));
}

// Where the program's icon sits, whether a window manager runs the session, and
// the toolkit's scale.
struct Desktop {
  const char* name;
  bool tray, windowManager;
  const char* scale;
};
void PrintTo(const Desktop& d, std::ostream* os) { *os << d.name; }

class IconDesktopTest : public DesktopTest, public ::testing::WithParamInterface<Desktop> {
 protected:
  // The program on that desktop, its pattern file made by a first start before.
  void startOnDesktop() {
    env_["QT_SCALE_FACTOR"] = GetParam().scale;
    if (GetParam().windowManager) startWindowManager();
    prepare();
    if (GetParam().tray) {
      startPeer("/usr/bin/trayer", {"--edge", "bottom", "--align", "right", "--widthtype", "pixel", "--width", "120",
                                    "--height", "32"});
      ASSERT_TRUE(Eventually([&] { return props_.selectionOwned("_NET_SYSTEM_TRAY_S0"); })) << "no tray";
    }
    start();
    ASSERT_TRUE(Eventually([&] { return iconNow().has_value(); }, 15s)) << "no icon";
    icon_ = *iconNow();
    settled();
  }
  std::optional<e2e::WindowInfo> iconNow() { return GetParam().tray ? props_.trayIcon() : windows_.icon(); }
  void clickIcon() { x_.click(icon_.x + icon_.width / 2, icon_.y + icon_.height / 2); }
  // The window manager, if any, and the program have handled what came before.
  void settled() {
    if (GetParam().windowManager) {
      ASSERT_TRUE(props_.windowManagerSettled()) << "the window manager does not answer";
    }
    ASSERT_TRUE(x_.ping(icon_.id)) << "the icon does not answer a ping";
  }
  // Picks the item of the icon's menu: what it opens comes with the keyboard focus.
  e2e::WindowInfo openWithFocus(int item, e2e::ProgramWindows& dialog) {
    clickIcon();
    EXPECT_TRUE(e2e::PopupTakesKeys(x_)) << "no menu opened";
    for (int n = 0; n <= item; ++n) x_.key(XK_Down);
    x_.key(XK_Return);
    return withFocus(dialog);
  }
  e2e::WindowInfo withFocus(e2e::ProgramWindows& dialog) {
    const auto focused = [&] { return dialog.box() && x_.focusWindow() == dialog.box()->id && !popupShown(); };
    return settledDialog(dialog, focused, "it did not come with the keyboard focus");
  }

  // The password dialog's refusal of a text no key types at the lock, with the focus.
  e2e::WindowInfo refusalOver(const e2e::WindowInfo& dialog) {
    x_.type(U"あ");
    x_.key(XK_Return);
    std::optional<e2e::WindowInfo> refusal;
    EXPECT_TRUE(Eventually([&] {
      for (const e2e::WindowInfo& w : x_.viewableWindows("Korvel パスワード設定"))
        if (w.id != dialog.id && x_.focusWindow() == w.id) refusal = w;
      return refusal.has_value();
    })) << "no refusal with the keyboard focus";
    if (refusal) {
      EXPECT_TRUE(x_.ping(refusal->id));
    }
    return refusal.value_or(e2e::WindowInfo{});
  }
  void closeRefusal() {
    x_.key(XK_Return);
    ASSERT_TRUE(Eventually([&] { return x_.viewableWindows("Korvel パスワード設定").size() == 1; })) << "the box stays";
  }

  e2e::WindowInfo icon_;
};

// While a dialog or box is open a click on the icon opens nothing and leaves the
// keyboard with it: the key that closes it reaches it.
TEST_P(IconDesktopTest, AClickOnTheIconLeavesTheKeyboardWithTheOpenDialogOrBox) {
  startOnDesktop();
  e2e::ProgramWindows colour{x_, "色調整"}, sound{x_, "効果音・ＢＧＭ"}, reminder{x_, "Confirm Password"};
  const struct {
    const char* name;
    int item;
    e2e::ProgramWindows& dialog;
    unsigned long closeKey;  // the About box closes on OK alone, the reminder's OK locks
  } opened[] = {{"About", kAboutItem, about_, XK_Return},   {"password", kPasswordItem, password_, XK_Escape},
                {"colours", kColourItem, colour, XK_Escape}, {"sounds", kSoundItem, sound, XK_Escape},
                {"reminder", kLockItem, reminder, XK_Escape}};
  for (const auto& o : opened) {
    SCOPED_TRACE(o.name);
    const e2e::WindowInfo w = openWithFocus(o.item, o.dialog);
    ASSERT_NE(w.id, 0u);
    clickIcon();
    EXPECT_TRUE(clicksOpenedNoMenu(w.id)) << "the icon opened its menu";
    settled();
    EXPECT_EQ(x_.focusWindow(), w.id) << "the click took the keyboard";
    x_.key(o.closeKey);
    ASSERT_TRUE(closes(o.dialog));
    if (o.item == kLockItem) {
      ASSERT_TRUE(Eventually([&] { return windows_.lockWindow().has_value(); })) << "no lock after the reminder";
      unlockWith(U"");
      ASSERT_TRUE(Eventually([&] { return !windows_.lockWindow() && iconNow() && screenFree(); }));
      icon_ = *iconNow();  // a tray icon comes back as a new window
    }
    settled();
  }
}

// A box closed gives the keys back to the window that had them: the dialog under
// a refusal, whatever had the focus before the About box.
TEST_P(IconDesktopTest, ClosingABoxGivesTheFocusBack) {
  startOnDesktop();
  const e2e::WindowInfo dialog = openWithFocus(kPasswordItem, password_);
  ASSERT_NE(refusalOver(dialog).id, 0u);
  closeRefusal();
  EXPECT_TRUE(Eventually([&] { return x_.focusWindow() == dialog.id; })) << "the password dialog has not the focus";
  x_.key(XK_Escape);
  ASSERT_TRUE(closes(password_)) << "Escape did not reach the password dialog";
  settled();

  clickIcon();
  ASSERT_TRUE(e2e::PopupTakesKeys(x_)) << "no menu opened";
  settled();
  const unsigned long before = x_.focusWindow();
  for (int n = 0; n <= kAboutItem; ++n) x_.key(XK_Down);
  x_.key(XK_Return);
  const e2e::WindowInfo about = withFocus(about_);
  // OK: 42, 64 and 50 x 14 of the 129 x 84 dialog units.
  x_.click(about.x + about.width * 67 / 129, about.y + about.height * 71 / 84);
  ASSERT_TRUE(closes(about_)) << "its OK button did not close the About box";
  EXPECT_TRUE(Eventually([&] { return x_.focusWindow() == before; }))
      << "focus " << x_.focusWindow() << ", before the About box " << before;
}

// The reminder and a refusal open in the middle of the screen, not over the icon
// in its corner nor over the dialog they come from.
TEST_P(IconDesktopTest, BoxesOpenInTheMiddleOfTheScreen) {
  startOnDesktop();
  // To within the frame a window manager puts around it (its title bar above).
  constexpr int kFrame = 32;
  const auto centred = [&](const e2e::WindowInfo& w) {
    return std::abs(2 * w.x + w.width - x_.screenWidth()) <= 2 * kFrame &&
           std::abs(2 * w.y + w.height - x_.screenHeight()) <= 2 * kFrame;
  };
  const auto where = [](const e2e::WindowInfo& w) {
    return std::to_string(w.width) + "x" + std::to_string(w.height) + "+" + std::to_string(w.x) + "+" +
           std::to_string(w.y);
  };
  e2e::ProgramWindows reminder{x_, "Confirm Password"};
  const e2e::WindowInfo box = openWithFocus(kLockItem, reminder);
  EXPECT_TRUE(centred(box)) << "the reminder at " << where(box);
  EXPECT_TRUE(Eventually([&] { return painted(box); }));
  screenshot(box, std::string("reminder-") + GetParam().name);
  screenshot({0, 0, 0, x_.screenWidth(), x_.screenHeight()}, std::string("reminder-screen-") + GetParam().name);
  x_.key(XK_Return);
  ASSERT_TRUE(Eventually([&] { return windows_.lockWindow().has_value(); })) << "no lock after the reminder";
  unlockWith(U"");
  ASSERT_TRUE(Eventually([&] { return !windows_.lockWindow() && iconNow() && screenFree(); }));
  icon_ = *iconNow();
  settled();

  const e2e::WindowInfo dialog = openWithFocus(kPasswordItem, password_);
  const e2e::WindowInfo refusal = refusalOver(dialog);
  ASSERT_NE(refusal.id, 0u);
  EXPECT_TRUE(centred(refusal)) << "the refusal at " << where(refusal) << ", its dialog at " << where(dialog);
  EXPECT_TRUE(Eventually([&] { return painted(refusal); }));
  screenshot(refusal, std::string("refusal-") + GetParam().name);
  closeRefusal();
  ASSERT_TRUE(Eventually([&] { return x_.focusWindow() == dialog.id; })) << "the password dialog has not the focus";
  x_.key(XK_Escape);
  EXPECT_TRUE(closes(password_));
}

constexpr Desktop kTileAlone{"TileAlone", false, false, "1"}, kTileWithOpenbox{"TileWithOpenbox", false, true, "1"},
    kTrayAlone{"TrayAlone", true, false, "1"}, kTrayWithOpenbox{"TrayWithOpenbox", true, true, "1"},
    kTileAloneAtScale2{"TileAloneAtScale2", false, false, "2"},
    kTileWithOpenboxAtScale2{"TileWithOpenboxAtScale2", false, true, "2"};
std::string DesktopName(const ::testing::TestParamInfo<Desktop>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Desktops, IconDesktopTest,
                         ::testing::Values(kTileAlone, kTileWithOpenbox, kTrayAlone, kTrayWithOpenbox, kTileAloneAtScale2,
                                           kTileWithOpenboxAtScale2),
                         DesktopName);

// Desktops without a tray, where the program's icon is a tile of its own.
class TileDesktopTest : public IconDesktopTest {};

// The tiles of instances started one after another lie side by side along the
// bottom of the screen, none on another.
TEST_P(TileDesktopTest, EachInstancesTileHasAPlaceOfItsOwn) {
  startOnDesktop();
  const auto tiles = [&] {
    std::vector<e2e::WindowInfo> found;
    for (const e2e::WindowInfo& w : x_.viewableWindows("Windows K.V.L"))
      if (w.width == icon_.width && w.height == icon_.height) found.push_back(w);
    return found;
  };
  std::vector<std::unique_ptr<e2e::ChildProcess>> more;
  for (std::size_t n = 2; n <= 3; ++n) {
    more.push_back(std::make_unique<e2e::ChildProcess>(NKVL_PROGRAM, env_));
    ASSERT_TRUE(Eventually([&] { return tiles().size() == n; }, 15s)) << "no tile of instance " << n;
  }
  const std::vector<e2e::WindowInfo> shown = tiles();
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const e2e::WindowInfo& a = shown[i];
    EXPECT_EQ(a.y + a.height, x_.screenHeight()) << "tile " << i << " is not at the bottom";
    for (std::size_t j = i + 1; j < shown.size(); ++j) {
      const e2e::WindowInfo& b = shown[j];
      EXPECT_TRUE(a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y)
          << "tiles " << i << " at " << a.x << "," << a.y << " and " << j << " at " << b.x << "," << b.y << " overlap";
    }
  }
  EXPECT_TRUE(Eventually([&] { return std::all_of(shown.begin(), shown.end(), [&](const auto& t) { return painted(t); }); }));
  screenshot({0, 0, x_.screenHeight() - 2 * icon_.height, x_.screenWidth() / 2, 2 * icon_.height},
             std::string("tiles-") + GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Desktops, TileDesktopTest, ::testing::Values(kTileAlone, kTileWithOpenbox, kTileAloneAtScale2),
                         DesktopName);

}  // namespace
