#include "attacker.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/shape.h>

namespace e2e {
namespace {

// The header keeps the connection as void* and so needs no Xlib header.
Display* D(void* d) { return static_cast<Display*>(d); }

// The lock's windows may be gone by the time a request reaches them.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

// The middle of an area, half its width and height.
XRectangle Hole(int w, int h) {
  return {static_cast<short>(w / 4), static_cast<short>(h / 4), static_cast<unsigned short>(w / 2),
          static_cast<unsigned short>(h / 2)};
}
XRectangle Hole(Display* d, int screen) { return Hole(DisplayWidth(d, screen), DisplayHeight(d, screen)); }

}  // namespace

Attacker::Attacker(const std::string& display) {
  // The handler holds for the whole process, Victim's connection included. Xlib's default one
  // would end the test program at the first BadWindow.
  XSetErrorHandler(IgnoreError);
  display_ = XOpenDisplay(display.c_str());
}

Attacker::~Attacker() {
  if (display_) XCloseDisplay(D(display_));
}

void Attacker::attack(unsigned long window, Attack what) {
  Display* d = D(display_);
  const Window root = DefaultRootWindow(d);
  switch (what) {
    case Attack::Unmap: XUnmapWindow(d, window); break;
    case Attack::Destroy: XDestroyWindow(d, window); break;
    case Attack::Lower: XLowerWindow(d, window); break;
    case Attack::Shrink: XResizeWindow(d, window, 1, 1); break;
    case Attack::MoveAway: XMoveWindow(d, window, DisplayWidth(d, 0) + 100, 0); break;
    case Attack::Reparent: XReparentWindow(d, window, root, 0, 0); break;
    case Attack::StealFocus:
      if (!own_) own_ = mapWindow(DefaultScreen(d), 0, 0, 10, 10, 0x000000);
      XSetInputFocus(d, own_, RevertToParent, CurrentTime);
      break;
    case Attack::UnmapOverlay:
      XUnmapWindow(d, XCompositeGetOverlayWindow(d, root));
      XCompositeReleaseOverlayWindow(d, root);
      break;
    case Attack::DestroyOverlay:
      XDestroyWindow(d, XCompositeGetOverlayWindow(d, root));
      XCompositeReleaseOverlayWindow(d, root);
      break;
    case Attack::OverlayInputTransparent:
      XShapeCombineRectangles(d, XCompositeGetOverlayWindow(d, root), ShapeInput, 0, 0, nullptr, 0, ShapeSet,
                              Unsorted);
      XCompositeReleaseOverlayWindow(d, root);
      break;
    case Attack::ShapeHole: {
      Window r = 0;
      int x = 0, y = 0;
      unsigned w = 0, h = 0, border = 0, depth = 0;
      if (!XGetGeometry(d, window, &r, &x, &y, &w, &h, &border, &depth)) break;
      XRectangle hole = Hole(static_cast<int>(w), static_cast<int>(h));
      XShapeCombineRectangles(d, window, ShapeBounding, 0, 0, &hole, 1, ShapeSubtract, Unsorted);
      break;
    }
    case Attack::RestackUnder: {
      XWindowChanges under{};
      under.sibling = own(window, false);
      under.stack_mode = Below;
      XConfigureWindow(d, window, CWSibling | CWStackMode, &under);
      break;
    }
    case Attack::ReparentIntoOwn: XReparentWindow(d, window, own(window, true), 0, 0); break;
  }
  XSync(d, False);
}

unsigned long Attacker::own(unsigned long near, bool small) {
  Display* d = D(display_);
  XWindowAttributes a{};
  if (!XGetWindowAttributes(d, near, &a)) return 0;
  unsigned long& w = owned_[{a.root, small}];
  if (w) return w;
  XSetWindowAttributes attrs{};
  attrs.override_redirect = True;
  const auto size = static_cast<unsigned>(small ? 10 : WidthOfScreen(a.screen) + HeightOfScreen(a.screen));
  w = XCreateWindow(d, a.root, 0, 0, size, size, 0, CopyFromParent, InputOutput, CopyFromParent,
                    CWOverrideRedirect, &attrs);
  XMapRaised(d, w);
  return w;
}

unsigned long Attacker::overlay(int screen) {
  Display* d = D(display_);
  const Window root = RootWindow(d, screen);
  const Window overlay = XCompositeGetOverlayWindow(d, root);
  XCompositeReleaseOverlayWindow(d, root);
  XSync(d, False);
  return overlay;
}

bool Attacker::onTopAndWhole(unsigned long window, int screen) {
  Display* d = D(display_);
  const Window root = RootWindow(d, screen);
  Window r = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, window, &r, &parent, &children, &n)) return false;
  if (children) XFree(children);
  children = nullptr;
  if (parent != root || !XQueryTree(d, root, &r, &parent, &children, &n)) return false;
  const Window overlay = this->overlay(screen);
  // Only the overlay above it (which the server may leave out of the list while on
  // top), or windows that are not mapped (nothing of them shows).
  bool top = false;
  for (unsigned i = n; i-- > 0;) {
    if (children[i] == window) {
      top = true;
      break;
    }
    XWindowAttributes above{};
    if (children[i] != overlay && XGetWindowAttributes(d, children[i], &above) && above.map_state == IsViewable) break;
  }
  if (children) XFree(children);
  XWindowAttributes a{};
  Bool boundingShaped = False, clipShaped = False;
  int bx = 0, by = 0, cx = 0, cy = 0;
  unsigned bw = 0, bh = 0, cw = 0, ch = 0;
  XShapeQueryExtents(d, window, &boundingShaped, &bx, &by, &bw, &bh, &clipShaped, &cx, &cy, &cw, &ch);
  return top && !boundingShaped && XGetWindowAttributes(d, window, &a) && a.map_state == IsViewable && a.x <= 0 &&
         a.y <= 0 && a.x + a.width >= DisplayWidth(d, screen) && a.y + a.height >= DisplayHeight(d, screen);
}

void Attacker::attackOverlay(int screen, OverlayAttack what) {
  Display* d = D(display_);
  const Window root = RootWindow(d, screen);
  const Window overlay = XCompositeGetOverlayWindow(d, root);
  switch (what) {
    case OverlayAttack::Lower: XLowerWindow(d, overlay); break;
    case OverlayAttack::ReparentIntoUnmapped: {
      XSetWindowAttributes attrs{};
      // Never mapped, so whatever is put into it stops being viewable although its own map state
      // does not change. It lives until the connection closes.
      const Window hideout = XCreateWindow(d, root, 0, 0, 10, 10, 0, CopyFromParent, InputOutput, CopyFromParent, 0,
                                           &attrs);
      XReparentWindow(d, overlay, hideout, 0, 0);
      break;
    }
    case OverlayAttack::ShapeHole: {
      XRectangle hole = Hole(d, screen);
      XShapeCombineRectangles(d, overlay, ShapeBounding, 0, 0, &hole, 1, ShapeSubtract, Unsorted);
      break;
    }
  }
  // Our hold on the overlay would keep it mapped after the lock has gone.
  XCompositeReleaseOverlayWindow(d, root);
  XSync(d, False);
}

bool Attacker::overlayWhole(int screen) {
  Display* d = D(display_);
  const Window root = RootWindow(d, screen);
  const Window overlay = XCompositeGetOverlayWindow(d, root);
  bool whole = false;
  Window r = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  if (XQueryTree(d, overlay, &r, &parent, &children, &n)) {
    if (children) XFree(children);
    children = nullptr;
    const bool holdsAWindow = n > 0;
    // The server leaves the overlay out of the root's children while it is on top.
    if (parent == root && XQueryTree(d, root, &r, &parent, &children, &n)) {
      whole = holdsAWindow;
      for (unsigned i = 0; i + 1 < n; ++i) whole = whole && children[i] != overlay;
      if (children) XFree(children);
    }
  }
  Bool boundingShaped = False, clipShaped = False;
  int bx = 0, by = 0, cx = 0, cy = 0;
  unsigned bw = 0, bh = 0, cw = 0, ch = 0;
  XShapeQueryExtents(d, overlay, &boundingShaped, &bx, &by, &bw, &bh, &clipShaped, &cx, &cy, &cw, &ch);
  XWindowAttributes a{};
  const bool viewable = XGetWindowAttributes(d, overlay, &a) && a.map_state == IsViewable && a.x <= 0 && a.y <= 0 &&
                        a.x + a.width >= DisplayWidth(d, screen) && a.y + a.height >= DisplayHeight(d, screen);
  XCompositeReleaseOverlayWindow(d, root);
  XSync(d, False);
  return whole && viewable && !boundingShaped;
}

unsigned long Attacker::topWindow(int screen) {
  Display* d = D(display_);
  Window r = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  unsigned long top = 0;
  // The topmost that shows: a window that is not mapped may lie above (one a client
  // made after the lock's).
  if (XQueryTree(d, RootWindow(d, screen), &r, &parent, &children, &n))
    for (unsigned i = n; i-- > 0 && top == 0;) {
      XWindowAttributes a{};
      if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable) top = children[i];
    }
  if (children) XFree(children);
  return top;
}

unsigned long Attacker::rootLevel(unsigned long window) {
  Display* d = D(display_);
  for (;;) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    // If the window vanishes during the climb, the last id reached is the answer. For a lock
    // window inside the overlay the climb ends at the overlay.
    if (!XQueryTree(d, window, &root, &parent, &children, &n)) return window;
    if (children) XFree(children);
    if (parent == root || parent == 0) return window;
    window = parent;
  }
}

bool Attacker::shows(int screen, std::uint32_t rgb) {
  Display* d = D(display_);
  const Window root = RootWindow(d, screen);
  const int w = DisplayWidth(d, screen), h = DisplayHeight(d, screen);
  const XRectangle middle = Hole(d, screen);
  // On 1920 x 1080 the boxes are 64 x 64 at (928, 508), 8 x 8 at (0, 0) and 8 x 8 at (1912, 1072).
  // The first lies within what Hole cuts out.
  const XRectangle boxes[] = {{static_cast<short>(middle.x + middle.width / 2 - 32),
                               static_cast<short>(middle.y + middle.height / 2 - 32), 64, 64},
                              {0, 0, 8, 8},
                              {static_cast<short>(w - 8), static_cast<short>(h - 8), 8, 8}};
  for (const XRectangle& b : boxes) {
    // An image of the root includes the windows visible above it, so this reads what is on the
    // screen.
    XImage* image = XGetImage(d, root, b.x, b.y, b.width, b.height, AllPlanes, ZPixmap);
    if (!image) continue;
    bool seen = false;
    // One matching pixel is enough; the mask drops bits above the 24 of the colour.
    for (int y = 0; y < b.height && !seen; ++y)
      for (int x = 0; x < b.width && !seen; ++x) seen = (XGetPixel(image, x, y) & 0xFFFFFF) == rgb;
    XDestroyImage(image);
    if (seen) return true;
  }
  return false;
}

unsigned long Attacker::mapWindow(int screen, int x, int y, int w, int h, std::uint32_t rgb) {
  Display* d = D(display_);
  XSetWindowAttributes attrs{};
  attrs.background_pixel = rgb;  // a true-colour screen: the pixel is the colour
  attrs.override_redirect = True;
  const Window win = XCreateWindow(d, RootWindow(d, screen), x, y, static_cast<unsigned>(w),
                                   static_cast<unsigned>(h), 0, CopyFromParent, InputOutput, CopyFromParent,
                                   CWBackPixel | CWOverrideRedirect, &attrs);
  XMapRaised(d, win);
  XSync(d, False);
  return win;
}

long Attacker::raiseFor(unsigned long window, std::chrono::milliseconds time) {
  Display* d = D(display_);
  const auto end = std::chrono::steady_clock::now() + time;
  long raises = 0;
  while (std::chrono::steady_clock::now() < end) {
    XRaiseWindow(d, window);
    // Waiting for the server each time makes the count one of raises it has handled, not of
    // requests still in the buffer.
    XSync(d, False);
    ++raises;
  }
  return raises;
}

Victim::Victim(const std::string& display, int screen, std::uint32_t rgb) {
  // The arguments are copied, since the thread outlives the constructor's references. If the
  // connection fails the thread ends and window_ stays 0, which mapped() reports.
  painter_ = std::thread([this, display, screen, rgb] {
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return;
    const int w = DisplayWidth(d, screen), h = DisplayHeight(d, screen);
    XSetWindowAttributes attrs{};
    attrs.background_pixel = 0;  // black until painted: only the painting shows the colour
    attrs.override_redirect = True;
    const Window win = XCreateWindow(d, RootWindow(d, screen), 0, 0, static_cast<unsigned>(w),
                                     static_cast<unsigned>(h), 0, CopyFromParent, InputOutput, CopyFromParent,
                                     CWBackPixel | CWOverrideRedirect, &attrs);
    XMapRaised(d, win);
    GC gc = XCreateGC(d, win, 0, nullptr);
    XSetForeground(d, gc, rgb);
    XSync(d, False);
    // Published only after the sync, so a caller that sees the id can use it from another
    // connection.
    window_ = win;
    while (!stop_) {
      XFillRectangle(d, win, gc, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h));
      // Keeps the loop in step with the server; without it fill requests would pile up and the
      // stop would take effect late.
      XSync(d, False);
    }
    XFreeGC(d, gc);
    XCloseDisplay(d);
  });
}

Victim::~Victim() {
  // The flag must be set before the join, or the painting loop would never end.
  stop_ = true;
  painter_.join();
}

ScreenWatch::ScreenWatch(const std::string& display, int screen, std::uint32_t rgb)
    : look_(std::make_unique<Attacker>(display)) {
  thread_ = std::thread([this, screen, rgb] {
    while (!stop_ && look_->connected()) {
      seen_ += look_->shows(screen, rgb);
      ++looks_;
    }
  });
}

void ScreenWatch::stop() {
  if (!thread_.joinable()) return;
  // One look begun after the call (the second to end from now) sees the screen as it is now.
  const int now = looks_;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (looks_ < now + 2 && look_->connected() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  stop_ = true;
  thread_.join();
}

int Attacker::movePointerTo(int screen, int x, int y) {
  Display* d = D(display_);
  XWarpPointer(d, None, RootWindow(d, screen), 0, 0, 0, 0, x, y);
  XSync(d, False);
  for (int s = 0; s < ScreenCount(d); ++s) {
    Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    // XQueryPointer gives True only for a root on the pointer's own screen, so the first hit is
    // the answer; it can differ from the screen asked for if the pointer was kept elsewhere.
    if (XQueryPointer(d, RootWindow(d, s), &root, &child, &rx, &ry, &wx, &wy, &mask)) return s;
  }
  return -1;
}

}  // namespace e2e
