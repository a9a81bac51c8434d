#include "attacker.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/shape.h>

namespace e2e {
namespace {

Display* D(void* d) { return static_cast<Display*>(d); }

// The lock's windows may be gone by the time a request reaches them.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

}  // namespace

Attacker::Attacker(const std::string& display) {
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
  }
  XSync(d, False);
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
    XSync(d, False);
    ++raises;
  }
  return raises;
}

int Attacker::movePointerTo(int screen, int x, int y) {
  Display* d = D(display_);
  XWarpPointer(d, None, RootWindow(d, screen), 0, 0, 0, 0, x, y);
  XSync(d, False);
  for (int s = 0; s < ScreenCount(d); ++s) {
    Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    if (XQueryPointer(d, RootWindow(d, s), &root, &child, &rx, &ry, &wx, &wy, &mask)) return s;
  }
  return -1;
}

}  // namespace e2e
