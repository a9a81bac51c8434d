// A hostile X client on the lock's display: it finds the lock's windows and does to
// them what any client may do under X (unmap, destroy, move, restack, reparent,
// take the focus), and maps windows of its own to be seen over the lock.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>

namespace e2e {

class Attacker {
 public:
  explicit Attacker(const std::string& display);
  ~Attacker();
  Attacker(const Attacker&) = delete;
  Attacker& operator=(const Attacker&) = delete;
  bool connected() const { return display_ != nullptr; }

  // What can be done to a window of the lock.
  // (OverlayInputTransparent: what a compositor does to the overlay window, so
  // that the pointer reaches the windows under it.)
  enum class Attack {
    Unmap,
    Destroy,
    Lower,
    Shrink,
    MoveAway,
    Reparent,
    StealFocus,
    UnmapOverlay,
    DestroyOverlay,
    OverlayInputTransparent
  };
  void attack(unsigned long window, Attack what);

  // A solid window of our own on a screen, mapped at once above every other
  // window this client can see (override-redirect: no window manager moves it).
  unsigned long mapWindow(int screen, int x, int y, int w, int h, std::uint32_t rgb);
  // Raises the window again and again, as fast as the server takes it, until the
  // time is up; gives the number of raises.
  long raiseFor(unsigned long window, std::chrono::milliseconds time);

  // Moves the pointer to a point of a screen and gives the screen the pointer is
  // on afterwards.
  int movePointerTo(int screen, int x, int y);

 private:
  void* display_ = nullptr;  // Display*
  unsigned long own_ = 0;    // the window that takes the focus
};

}  // namespace e2e
