// A hostile X client on the lock's display: it finds the lock's windows and does to
// them what any client may do under X (unmap, destroy, move, restack, reparent,
// shape, take the focus), does the same to the Composite overlay window of any
// screen, and maps windows of its own to be seen over the lock. Its end (the object
// destroyed) is a client's exit: the server destroys its windows.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>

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
    OverlayInputTransparent,
    ShapeHole,       // a bounding shape without the middle of the window
    RestackUnder,    // just under a window of the attacker's, mapped over the screen
    ReparentIntoOwn  // into a small mapped window of the attacker's
  };
  void attack(unsigned long window, Attack what);

  // What can be done to the overlay window of a screen, which the lock shows in.
  enum class OverlayAttack {
    Lower,
    ReparentIntoUnmapped,  // into an unmapped window of the attacker's
    ShapeHole,
  };
  void attackOverlay(int screen, OverlayAttack what);
  // The overlay of the screen is mapped on the root over the whole screen, above
  // every other window, not shaped, and holds a window (the lock's, or its cover
  // of the screen).
  bool overlayWhole(int screen);
  // The overlay window of a screen (not held: the lock's hold keeps it).
  unsigned long overlay(int screen);
  // A window at root level is whole: viewable over the whole of its screen, not
  // shaped, and above every other child of the root but the overlay.
  bool onTopAndWhole(unsigned long window, int screen);

  // The topmost child of a screen's root that the server lists (it leaves out the
  // overlay while that is on top), or 0.
  unsigned long topWindow(int screen);
  // The child of its root that holds the window (the window itself on the root).
  unsigned long rootLevel(unsigned long window);

  // Whether a colour shows in the middle (the part of the screen a ShapeHole
  // takes out) or at a corner of a screen.
  bool shows(int screen, std::uint32_t rgb);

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
  // A window of the attacker's on the root of a window: to restack under (over
  // the whole screen), or to reparent into (small).
  unsigned long own(unsigned long near, bool small);

  void* display_ = nullptr;  // Display*
  unsigned long own_ = 0;    // the window that takes the focus
  std::map<std::pair<unsigned long, bool>, unsigned long> owned_;  // by root and size
};

// A window over the whole of a screen that paints itself in one colour, again and
// again on a connection and thread of its own, as a video player does: whatever
// uncovers any part of it shows the colour at once.
class Victim {
 public:
  Victim(const std::string& display, int screen, std::uint32_t rgb);
  ~Victim();
  Victim(const Victim&) = delete;
  Victim& operator=(const Victim&) = delete;
  bool mapped() const { return window_ != 0; }
  unsigned long window() const { return window_; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<unsigned long> window_{0};
  std::thread painter_;
};

// Looks at a screen again and again (Attacker::shows) on a connection and thread
// of its own, from its making until stop(), which waits for one more whole look:
// how often a colour showed.
class ScreenWatch {
 public:
  ScreenWatch(const std::string& display, int screen, std::uint32_t rgb);
  ~ScreenWatch() { stop(); }
  ScreenWatch(const ScreenWatch&) = delete;
  ScreenWatch& operator=(const ScreenWatch&) = delete;
  void stop();
  int looks() const { return looks_; }
  int seen() const { return seen_; }

 private:
  std::unique_ptr<Attacker> look_;
  std::atomic<bool> stop_{false};
  std::atomic<int> looks_{0}, seen_{0};
  std::thread thread_;
};

}  // namespace e2e
