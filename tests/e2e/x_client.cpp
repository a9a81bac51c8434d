/*
 * Drives and observes the screen as one more X client beside the program under test, over a single
 * Xlib connection. Input goes in two ways: XTest events, which the server treats like a real
 * pointer and keyboard, and events sent straight to a window with XSendEvent. Observation walks
 * the window tree and reads properties or root pixels. The constructor learns the overlay's id for
 * the window searches; keycodes remapped for typing are remembered until the destructor clears
 * them. Most requests end in XSync, which shows that the server has processed them, not that the
 * program has reacted.
 */
#include "x_client.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/keysym.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>

namespace e2e {
namespace {

Display* D(void* d) { return static_cast<Display*>(d); }

// Windows of the program under test come and go while we look at them: a request
// about one that has just gone fails, which is no reason to end the test.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

// Reads at most 1024 units of 32 bits, so text is cut after 4096 bytes. A missing property,
// another type or a window that has gone all give an empty string, which callers can't tell apart
// from an empty property.
std::string PropertyText(Display* d, Window w, Atom property, Atom type) {
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string text;
  if (XGetWindowProperty(d, w, property, 0, 1024, False, type, &actual, &format, &count, &after, &data) ==
          Success &&
      data) {
    // The request succeeds even when the property has another type; actual then names that type
    // and no items come back. Hence the check on type and format before the data is used.
    if (actual == type && format == 8) text.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  return text;
}

// A property of 32-bit items, which Xlib hands over as longs.
std::vector<unsigned long> PropertyItems(Display* d, Window w, const char* name, Atom type) {
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> items;
  if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1 << 20, False, type, &actual, &format, &count,
                         &after, &data) == Success &&
      data) {
    // With format 32, count is the number of items, not of bytes, and each item fills a whole long
    // even where a long has 64 bits. Copying through uint32_t would read every second half on such
    // a machine.
    if (actual == type && format == 32) {
      const auto* longs = reinterpret_cast<const unsigned long*>(data);
      items.assign(longs, longs + count);
    }
    XFree(data);
  }
  return items;
}

// The UTF-8 name comes first because the STRING type of WM_NAME is Latin-1 and can't hold a
// Japanese title. The older property serves windows that set only that one.
std::string Title(Display* d, Window w) {
  std::string t = PropertyText(d, w, XInternAtom(d, "_NET_WM_NAME", False), XInternAtom(d, "UTF8_STRING", False));
  return t.empty() ? PropertyText(d, w, XA_WM_NAME, XA_STRING) : t;
}

// Each viewable window among the top-level ones (the root's children and, under a
// window manager, their children, and the children of the Composite overlay
// window, which the root does not list), with its attributes.
void ForEachViewable(Display* d, Window overlay, const std::function<void(Window, const XWindowAttributes&)>& f) {
  // Depth 0 visits the children of the starting window and depth 1 their children, where the walk
  // stops. That reaches a client window inside a window manager's frame without descending into
  // the program's own child windows further down.
  std::function<void(Window, int)> walk = [&](Window parent, int depth) {
    Window root = 0, up = 0, *children = nullptr;
    unsigned n = 0;
    // Zero here means the parent has gone since it was listed; its branch is skipped and the walk
    // goes on with the next sibling.
    if (!XQueryTree(d, parent, &root, &up, &children, &n)) return;
    for (unsigned i = 0; i < n; ++i) {
      XWindowAttributes a;
      // Passing over a window that isn't viewable also passes over its subtree: a window below an
      // unmapped ancestor can't be viewable itself.
      if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
      f(children[i], a);
      if (depth < 1) walk(children[i], depth + 1);
    }
    if (children) XFree(children);
  };
  walk(DefaultRootWindow(d), 0);
  // The overlay is left out of the root's children; it is looked into only while
  // another client holds it (asking for it would make it). The lock's windows sit
  // in a cover there, as they do in a frame on the root.
  XWindowAttributes a;
  if (overlay != None && XGetWindowAttributes(d, overlay, &a)) walk(overlay, 0);
}

WindowInfo Info(Display* d, Window w, const XWindowAttributes& a) {
  WindowInfo info;
  info.id = w;
  Window child = 0;
  // The attributes give a position relative to the parent, which may be a frame or a cover.
  // Translating the window's own origin (0, 0) to the root gives the screen position that clicks
  // and pixel reads need.
  XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &info.x, &info.y, &child);
  info.width = a.width;
  info.height = a.height;
  info.overrideRedirect = a.override_redirect;
  return info;
}

}  // namespace

XClient::XClient() {
  // Without a display the object stays unconnected, and the destructor then has nothing to undo.
  // The other methods use the connection without a check, so they need one that opened.
  if (!std::getenv("DISPLAY")) return;
  // The handler holds for the whole process, not for one connection. Xlib's default handler would
  // print the error and exit, taking the test run with it.
  XSetErrorHandler(IgnoreError);
  display_ = XOpenDisplay(nullptr);
  Display* d = D(display_);
  int event = 0, error = 0;
  if (!d || !XCompositeQueryExtension(d, &event, &error)) return;
  // The overlay keeps its id for the server's life. Asked for when no one holds
  // it, the server makes it for the time until it is given back: a window over
  // all the others, which the clients under the pointer see come and go (and
  // then name in requests that fail). So its id is learnt once, before the
  // program under test runs.
  overlay_ = XCompositeGetOverlayWindow(d, DefaultRootWindow(d));
  XCompositeReleaseOverlayWindow(d, DefaultRootWindow(d));
}

// A keyboard mapping belongs to the server and outlives the client that changed it, so each
// borrowed keycode is emptied again before the connection closes. Closing also destroys the
// windows made over this connection.
XClient::~XClient() {
  if (!display_) return;
  Display* d = D(display_);
  for (unsigned code : remapped_) {
    KeySym none = NoSymbol;
    XChangeKeyboardMapping(d, static_cast<int>(code), 1, &none, 1);
  }
  XCloseDisplay(d);
}

int XClient::screenWidth() const { return DisplayWidth(D(display_), DefaultScreen(D(display_))); }
int XClient::screenHeight() const { return DisplayHeight(D(display_), DefaultScreen(D(display_))); }

// The title must match exactly. Several windows may carry it, and an empty result means that none
// is viewable at this moment, so callers poll.
std::vector<WindowInfo> XClient::viewableWindows(const std::string& title) {
  Display* d = D(display_);
  std::vector<WindowInfo> out;
  ForEachViewable(d, overlay_, [&](Window w, const XWindowAttributes& a) {
    if (Title(d, w) == title) out.push_back(Info(d, w, a));
  });
  return out;
}

// Finds popups, menus and other windows that bypass the window manager. Those made by mapWindow
// are left out through own_, or a test would find its own backdrop.
std::vector<WindowInfo> XClient::viewableOverrideRedirectWindows() {
  Display* d = D(display_);
  std::vector<WindowInfo> out;
  // A window manager's check window is one too, mapped off the screen for good.
  const std::vector<unsigned long> wm = PropertyItems(d, DefaultRootWindow(d), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
  ForEachViewable(d, overlay_, [&](Window w, const XWindowAttributes& a) {
    if (a.override_redirect && std::find(own_.begin(), own_.end(), w) == own_.end() &&
        std::find(wm.begin(), wm.end(), w) == wm.end())
      out.push_back(Info(d, w, a));
  });
  return out;
}

// The property holds one icon after another, each as width, height and then width * height pixels.
// With a 16 x 16 and a 32 x 32 icon the headers lie at 0 and at 2 + 256 = 258, and the next
// position, 258 + 2 + 1024 = 1284, is the end.
std::vector<std::pair<int, int>> XClient::iconSizes(unsigned long window) {
  const std::vector<unsigned long> icon = PropertyItems(D(display_), window, "_NET_WM_ICON", XA_CARDINAL);
  std::vector<std::pair<int, int>> sizes;
  for (std::size_t at = 0; at + 2 <= icon.size();) {
    const unsigned long w = icon[at], h = icon[at + 1];
    sizes.emplace_back(static_cast<int>(w), static_cast<int>(h));
    at += 2 + w * h;
  }
  return sizes;
}

std::vector<std::string> XClient::netWmState(unsigned long window) {
  std::vector<std::string> names;
  for (unsigned long atom : PropertyItems(D(display_), window, "_NET_WM_STATE", XA_ATOM))
    if (char* name = XGetAtomName(D(display_), atom)) {
      names.emplace_back(name);
      XFree(name);
    }
  return names;
}

// The result can also be None (0) or PointerRoot (1), which are no windows; comparing it with a
// window's id covers both.
unsigned long XClient::focusWindow() {
  Window focus = None;
  int revert = 0;
  XGetInputFocus(D(display_), &focus, &revert);
  return focus;
}

// The server lists the root's direct children from bottom to top, so a higher index means nearer
// the viewer. Unmapped windows are in the list too, and a client window inside a frame is not:
// only its frame appears.
std::vector<unsigned long> XClient::stackingOrder() {
  Display* d = D(display_);
  Window root = 0, up = 0, *children = nullptr;
  unsigned n = 0;
  std::vector<unsigned long> out;
  if (XQueryTree(d, DefaultRootWindow(d), &root, &up, &children, &n)) {
    out.assign(children, children + n);
    if (children) XFree(children);
  }
  return out;
}

void XClient::click(int x, int y, int button) {
  Display* d = D(display_);
  // Screen -1 means the screen the pointer is on. The motion comes first because the server
  // delivers the button events to whatever lies under the pointer then.
  XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
  XTestFakeButtonEvent(d, static_cast<unsigned>(button), True, CurrentTime);
  XTestFakeButtonEvent(d, static_cast<unsigned>(button), False, CurrentTime);
  XSync(d, False);
}

void XClient::move(int x, int y) {
  XTestFakeMotionEvent(D(display_), -1, x, y, CurrentTime);
  XSync(D(display_), False);
}

// Moves in 8 steps of 20 ms, so the program sees a path and not a single jump. Multiplying before
// dividing makes the last step land exactly on the end: from 100 to 180 the steps are 110, 120 and
// so on up to 180.
void XClient::drag(int x0, int y0, int x1, int y1) {
  Display* d = D(display_);
  XTestFakeMotionEvent(d, -1, x0, y0, CurrentTime);
  XTestFakeButtonEvent(d, 1, True, CurrentTime);
  XSync(d, False);
  constexpr int kSteps = 8;
  for (int i = 1; i <= kSteps; ++i) {
    XTestFakeMotionEvent(d, -1, x0 + (x1 - x0) * i / kSteps, y0 + (y1 - y0) * i / kSteps, CurrentTime);
    XSync(d, False);
    usleep(20000);
  }
  XTestFakeButtonEvent(d, 1, False, CurrentTime);
  XSync(d, False);
}

// Leaves button 1 held down, also across other calls, until release is called.
void XClient::press(int x, int y) {
  Display* d = D(display_);
  XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
  XTestFakeButtonEvent(d, 1, True, CurrentTime);
  XSync(d, False);
}

void XClient::release() {
  XTestFakeButtonEvent(D(display_), 1, False, CurrentTime);
  XSync(D(display_), False);
}

void XClient::doubleClick(int x, int y) {
  click(x, y);
  click(x, y);
}

// While the server is grabbed it processes no other client's requests. Both clicks and the move
// therefore happen before anything the program does in answer, such as mapping a window, can take
// effect under the pointer.
void XClient::doubleClickThenMove(int x, int y, int toX, int toY) {
  Display* d = D(display_);
  XGrabServer(d);
  doubleClick(x, y);
  move(toX, toY);
  XUngrabServer(d);
  XSync(d, False);
}

// Returns a keycode that produces the keysym, changing the keyboard mapping if the layout has
// none, or 0 if no keycode is free.
unsigned XClient::keycodeFor(unsigned long keysym) {
  Display* d = D(display_);
  if (KeyCode code = XKeysymToKeycode(d, keysym)) return code;
  // Map the keysym onto a keycode that has none.
  int min = 0, max = 0, per = 0;
  XDisplayKeycodes(d, &min, &max);
  KeySym* map = XGetKeyboardMapping(d, static_cast<KeyCode>(min), max - min + 1, &per);
  unsigned spare = 0;
  for (int code = max; code >= min && !spare; --code) {
    // The map is a flat table with per keysyms for each keycode, starting at min. With min 8 and
    // per 7, keycode 10 begins at index 14. A keycode is free only if its whole row is empty.
    const KeySym* syms = map + static_cast<std::ptrdiff_t>(code - min) * per;
    if (std::all_of(syms, syms + per, [](KeySym s) { return s == NoSymbol; })) spare = static_cast<unsigned>(code);
  }
  XFree(map);
  if (!spare) return 0;
  KeySym sym = keysym;
  XChangeKeyboardMapping(d, static_cast<int>(spare), 1, &sym, 1);
  XSync(d, False);
  // The record serves two purposes: the destructor clears these keycodes, and onKeyboard tells
  // them from the layout's own.
  remapped_.push_back(spare);
  return spare;
}

// Tells whether the layout itself has the keysym; one that keycodeFor had to map does not count.
bool XClient::onKeyboard(unsigned long keysym) {
  const unsigned code = XKeysymToKeycode(D(display_), keysym);
  return code && std::find(remapped_.begin(), remapped_.end(), code) == remapped_.end();
}

// The modifiers go down before the key and come up after it in reverse order, so none stays held
// for the next call. A keysym without a keycode sends nothing at all, not even the modifiers.
void XClient::key(unsigned long keysym, bool shift, bool control) {
  Display* d = D(display_);
  const unsigned code = keycodeFor(keysym);
  if (!code) return;
  const unsigned shiftCode = XKeysymToKeycode(d, XK_Shift_L), controlCode = XKeysymToKeycode(d, XK_Control_L);
  if (shift) XTestFakeKeyEvent(d, shiftCode, True, CurrentTime);
  if (control) XTestFakeKeyEvent(d, controlCode, True, CurrentTime);
  XTestFakeKeyEvent(d, code, True, CurrentTime);
  XTestFakeKeyEvent(d, code, False, CurrentTime);
  if (control) XTestFakeKeyEvent(d, controlCode, False, CurrentTime);
  if (shift) XTestFakeKeyEvent(d, shiftCode, False, CurrentTime);
  XSync(d, False);
}

void XClient::type(const std::u32string& text) {
  Display* d = D(display_);
  for (const char32_t c : text) {
    if (c >= 0x20 && c < 0x7F) {
      // Latin-1 keysyms equal the character; the shifted ones need Shift on their key.
      const unsigned code = keycodeFor(c);
      // Index 0 is the keysym the key gives unshifted. For 'A' that is 'a' on a usual layout, so
      // Shift is added; for 'a' it is equal and no Shift is needed.
      const bool shift = code && XkbKeycodeToKeysym(d, static_cast<KeyCode>(code), 0, 0) != c;
      key(c, shift);
    } else {
      // X numbers Unicode keysyms as 0x1000000 plus the code point: U+3042 becomes 0x1003042. Few
      // layouts have such a keysym, so this path usually borrows a keycode.
      key(0x1000000u + c);
    }
  }
}

// Returns the X status: GrabSuccess (0), or AlreadyGrabbed (1) while another client holds the
// keyboard, which is how a test can see that a lock has it. A grab that succeeds lasts until
// ungrabKeyboard, so the caller must give it back.
int XClient::grabKeyboard() {
  Display* d = D(display_);
  const int status = XGrabKeyboard(d, DefaultRootWindow(d), False, GrabModeAsync, GrabModeAsync, CurrentTime);
  XSync(d, False);
  return status;
}

void XClient::ungrabKeyboard() {
  XUngrabKeyboard(D(display_), CurrentTime);
  XSync(D(display_), False);
}

// Works like grabKeyboard: the status tells who holds the pointer, and a success must be undone
// with ungrabPointer.
int XClient::grabPointer() {
  Display* d = D(display_);
  const int status = XGrabPointer(d, DefaultRootWindow(d), False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None,
                                  None, CurrentTime);
  XSync(d, False);
  return status;
}

void XClient::ungrabPointer() {
  XUngrabPointer(D(display_), CurrentTime);
  XSync(D(display_), False);
}

unsigned long XClient::mapWindow(int x, int y, int w, int h, std::uint32_t rgb, bool overrideRedirect) {
  Display* d = D(display_);
  XSetWindowAttributes attrs{};
  attrs.background_pixel = rgb;  // a true-colour screen: the pixel is the colour
  attrs.override_redirect = overrideRedirect;
  attrs.event_mask = ExposureMask;
  const Window win = XCreateWindow(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(w), static_cast<unsigned>(h),
                                   0, CopyFromParent, InputOutput, CopyFromParent,
                                   CWBackPixel | CWOverrideRedirect | CWEventMask, &attrs);
  XMapRaised(d, win);
  XSync(d, False);
  // The id is kept so that viewableOverrideRedirectWindows can leave this window out. The
  // ExposureMask selected above is what lets exposedWhole see its repaints.
  own_.push_back(win);
  return win;
}

// Setting the background changes no pixel yet; the clear draws it. Parts that are covered now get
// the new colour from the server when they are uncovered. The clear itself sends no Expose event,
// so exposedWhole doesn't take it for a repaint.
void XClient::paint(unsigned long window, std::uint32_t rgb) {
  XSetWindowBackground(D(display_), window, rgb);
  XClearWindow(D(display_), window);
  XSync(D(display_), False);
}

void XClient::paintRoot(std::uint32_t rgb) { paint(DefaultRootWindow(D(display_)), rgb); }

// Tells whether the Expose events since the last call for this window span it from edge to edge.
// Each call forgets what it gathered for the window, so a first call made just to discard old
// events gives a fresh start.
bool XClient::exposedWhole(unsigned long window) {
  Display* d = D(display_);
  XSync(d, False);
  for (XEvent e; XCheckTypedEvent(d, Expose, &e);) {
    auto [it, fresh] = exposed_.try_emplace(e.xexpose.window,
                                            std::vector<int>{e.xexpose.x, e.xexpose.y, e.xexpose.x + e.xexpose.width,
                                                             e.xexpose.y + e.xexpose.height});
    // The box is left, top, right, bottom. Exposures of 0..640 and 640..1280 in x over the full
    // height grow it to the whole of a window 1280 wide. Events of other windows are gathered
    // under their own id and wait for their own call.
    std::vector<int>& b = it->second;
    if (!fresh) {
      b = {std::min(b[0], e.xexpose.x), std::min(b[1], e.xexpose.y), std::max(b[2], e.xexpose.x + e.xexpose.width),
           std::max(b[3], e.xexpose.y + e.xexpose.height)};
    }
  }
  XWindowAttributes a;
  const auto it = exposed_.find(window);
  const bool whole = it != exposed_.end() && XGetWindowAttributes(d, window, &a) && it->second[0] == 0 &&
                     it->second[1] == 0 && it->second[2] == a.width && it->second[3] == a.height;
  exposed_.erase(window);
  return whole;
}

void XClient::raise(unsigned long window) {
  XRaiseWindow(D(display_), window);
  XSync(D(display_), False);
}

void XClient::destroy(unsigned long window) {
  XDestroyWindow(D(display_), window);
  XSync(D(display_), False);
}

// Asks as a window manager's close button does: the program gets a message and decides itself,
// whereas destroy removes the window outright.
void XClient::requestClose(unsigned long window) {
  Display* d = D(display_);
  sendClientMessage(window, "WM_PROTOCOLS", XInternAtom(d, "WM_DELETE_WINDOW", False));
}

namespace {

// What a sent event says about its window: the event window, its root and a
// point in it (what the focus is when the destination is InputFocus).
XKeyEvent SentEvent(Display* d, unsigned long window, int x, int y) {
  // XSendEvent accepts InputFocus as a destination, but the event's own window field has to name a
  // real window, so the current focus is looked up for it.
  if (window == XClient::kInputFocus) {
    int revert = 0;
    XGetInputFocus(d, &window, &revert);
  }
  XKeyEvent e{};
  e.display = d;
  e.window = window;
  e.root = DefaultRootWindow(d);
  e.x = x;
  e.y = y;
  e.x_root = x;
  e.y_root = y;
  e.same_screen = True;
  e.time = CurrentTime;
  return e;
}

}  // namespace

// Unlike key, this bypasses the server's input handling: the events go to a client directly,
// ignore active grabs and arrive marked as sent. The keyboard's real state doesn't change.
void XClient::sendKeys(unsigned long window, const std::vector<unsigned long>& keysyms) {
  Display* d = D(display_);
  for (const unsigned long keysym : keysyms) {
    XEvent e{};
    e.xkey = SentEvent(d, window, 1, 1);
    e.xkey.keycode = keycodeFor(keysym);
    for (const int type : {KeyPress, KeyRelease}) {
      e.xkey.type = type;
      XSendEvent(d, window, False, NoEventMask, &e);  // to the window's maker, whatever it selects
    }
  }
  XSync(d, False);
}

void XClient::sendClick(unsigned long window, int x, int y) {
  Display* d = D(display_);
  XEvent e{};
  // Used only for its window and root, which resolves the focus in the same way as for keys; a
  // button event has a structure of its own.
  const XKeyEvent key = SentEvent(d, window, x, y);
  e.xbutton.display = d;
  e.xbutton.window = key.window;
  e.xbutton.root = key.root;
  e.xbutton.x = e.xbutton.x_root = x;
  e.xbutton.y = e.xbutton.y_root = y;
  e.xbutton.same_screen = True;
  e.xbutton.button = Button1;
  for (const int type : {ButtonPress, ButtonRelease}) {
    e.xbutton.type = type;
    // The state field describes the buttons just before the event: none at the press, button 1 at
    // the release.
    e.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
    XSendEvent(d, window, False, NoEventMask, &e);
  }
  XSync(d, False);
}

// Fills the first item with the given value and the second with a time, the layout that
// WM_PROTOCOLS messages have. The message goes to the window's creator, not to the root.
void XClient::sendClientMessage(unsigned long window, const std::string& type, unsigned long first) {
  Display* d = D(display_);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(d, type.c_str(), False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(first);
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, window, False, NoEventMask, &e);
  XSync(d, False);
}

// Reads from the root, so the result is what the screen shows there, whichever windows are on top.
// The box must lie wholly on the screen; otherwise the request fails and the vector is empty.
std::vector<std::uint32_t> XClient::image(int x, int y, int w, int h) {
  Display* d = D(display_);
  std::vector<std::uint32_t> out;
  XImage* img = XGetImage(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes,
                          ZPixmap);
  if (!img) return out;
  out.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  // Rows come one after another, so the pixel at (col, row) is at row * w + col. The top byte is
  // no colour and is cleared: 0xFF102030 becomes 0x102030, which compares equal to the colour
  // given to paint.
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col)
      out.push_back(static_cast<std::uint32_t>(XGetPixel(img, col, row)) & 0x00FFFFFFu);
  XDestroyImage(img);
  return out;
}

std::uint32_t XClient::pixel(int x, int y) {
  const auto one = image(x, y, 1, 1);
  // The value for a failed read can't equal a real pixel, since image clears the top byte of
  // those.
  return one.empty() ? 0xFFFFFFFFu : one[0];
}

// Gives no value if nobody owns the selection, the owner refuses or two seconds pass. An empty
// string means that the owner did answer, but without text of the UTF-8 type.
std::optional<std::string> XClient::selectionText(const std::string& selection) {
  Display* d = D(display_);
  const Atom name = XInternAtom(d, selection.c_str(), False);
  if (XGetSelectionOwner(d, name) == None) return std::nullopt;
  // The owner needs a window to put its answer on. It is created once, never mapped, and reused by
  // later calls.
  if (!requestor_) requestor_ = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  const Atom into = XInternAtom(d, "NKVL_TEST_SELECTION", False);
  XConvertSelection(d, name, utf8, into, requestor_, CurrentTime);
  XFlush(d);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  for (;;) {
    XEvent e;
    // Xlib may already have read the answer into its queue, where poll on the socket would not see
    // it. So the queue is searched before each wait, and what arrives is read into it afterwards.
    if (XCheckTypedWindowEvent(d, requestor_, SelectionNotify, &e)) {
      if (e.xselection.property == None) return std::nullopt;  // refused
      std::string text = PropertyText(d, requestor_, into, utf8);
      XDeleteProperty(d, requestor_, into);
      return text;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd fd{ConnectionNumber(d), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(left.count()));
    XEventsQueued(d, QueuedAfterReading);
  }
}

// Tells whether the program behind the window still handles its events. The second ping goes out
// only after the first is answered, so true means that it came back to its events once more after
// that answer. Each round waits up to two seconds.
bool XClient::ping(unsigned long window) {
  Display* d = D(display_);
  const Window root = DefaultRootWindow(d);
  XSelectInput(d, root, StructureNotifyMask);  // where Qt sends its answer
  const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
  const Atom ping = XInternAtom(d, "_NET_WM_PING", False);
  for (int round = 0; round < 2; ++round) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = protocols;
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(ping);
    // A new number for each ping keeps a late answer to an earlier one from counting for this one.
    e.xclient.data.l[1] = static_cast<long>(++pings_);  // the answer carries it back
    e.xclient.data.l[2] = static_cast<long>(window);
    XSendEvent(d, window, False, NoEventMask, &e);
    XFlush(d);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (bool answered = false; !answered;) {
      // Takes every waiting message off the queue until one matches; other client messages sent to
      // the root are dropped on the way.
      while (!answered && XCheckTypedWindowEvent(d, root, ClientMessage, &e))
        answered = e.xclient.message_type == protocols && static_cast<Atom>(e.xclient.data.l[0]) == ping &&
                   static_cast<unsigned long>(e.xclient.data.l[1]) == pings_;
      if (answered) break;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd fd{ConnectionNumber(d), POLLIN, 0};
      poll(&fd, 1, static_cast<int>(left.count()));
      XEventsQueued(d, QueuedAfterReading);
    }
  }
  return true;
}

void XClient::sync() { XSync(D(display_), False); }

}  // namespace e2e
