// Another X client, as a person's desktop would have it: finds windows, drives the
// pointer and keyboard through XTEST (so grabs apply, as for a real keyboard),
// grabs the keyboard, maps windows of its own and reads the screen.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

// Grab statuses of the X protocol, as grabKeyboard and grabPointer give them.
inline constexpr int kGrabSuccess = 0;
inline constexpr int kAlreadyGrabbed = 1;

struct WindowInfo {
  unsigned long id = 0;
  int x = 0, y = 0, width = 0, height = 0;  // in root coordinates
  bool overrideRedirect = false;
};

class XClient {
 public:
  XClient();  // connects to $DISPLAY
  ~XClient();
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;
  bool connected() const { return display_ != nullptr; }

  int screenWidth() const;
  int screenHeight() const;

  // Viewable top-level windows titled so (_NET_WM_NAME, else WM_NAME).
  std::vector<WindowInfo> viewableWindows(const std::string& title);
  // Viewable override-redirect windows that this client did not make (a window
  // manager's check window aside): popups, menus.
  std::vector<WindowInfo> viewableOverrideRedirectWindows();
  // The sizes (width, height) of the pictures in a window's _NET_WM_ICON.
  std::vector<std::pair<int, int>> iconSizes(unsigned long window);
  // The names of the atoms in a window's _NET_WM_STATE.
  std::vector<std::string> netWmState(unsigned long window);

  // The window that has the input focus, or 0 (None) / 1 (PointerRoot).
  unsigned long focusWindow();
  // The children of the root, bottom first.
  std::vector<unsigned long> stackingOrder();

  void click(int x, int y, int button = 1);
  void doubleClick(int x, int y);
  void move(int x, int y);
  // Double-clicks at one point and moves to another while the server serves this
  // client alone: no other client acts on the click before the pointer has moved.
  void doubleClickThenMove(int x, int y, int toX, int toY);
  // Presses the first button at one point, moves to the other in steps, releases.
  void drag(int x0, int y0, int x1, int y1);
  // The first button pressed at a point and held, and let go where the pointer is.
  void press(int x, int y);
  void release();
  // Presses and releases the key of a keysym (with Shift or Ctrl when asked); a
  // keysym without a key gets a spare keycode mapped to it for this client's life.
  void key(unsigned long keysym, bool shift = false, bool control = false);
  // Whether a key of the keyboard's layout gives the keysym (key() would otherwise
  // put it on a spare key).
  bool onKeyboard(unsigned long keysym);
  // One key per character: ASCII letters, digits and punctuation, or any
  // character through its Unicode keysym.
  void type(const std::u32string& text);

  // The status of XGrabKeyboard on the root (kGrabSuccess, kAlreadyGrabbed, ...);
  // a successful grab is held until ungrabKeyboard.
  int grabKeyboard();
  void ungrabKeyboard();
  // The same for XGrabPointer.
  int grabPointer();
  void ungrabPointer();

  // A solid window of our own, mapped at once.
  unsigned long mapWindow(int x, int y, int w, int h, std::uint32_t rgb, bool overrideRedirect);
  // Repaints a window of ours, or the root, all in one new colour.
  void paint(unsigned long window, std::uint32_t rgb);
  void paintRoot(std::uint32_t rgb);
  // Whether a window of ours has been exposed all over since the last ask: someone
  // asked every window to repaint.
  bool exposedWhole(unsigned long window);
  void raise(unsigned long window);
  void destroy(unsigned long window);
  // What a window manager sends for a close button: WM_PROTOCOLS / WM_DELETE_WINDOW.
  void requestClose(unsigned long window);
  // Input of this client's own making, sent with XSendEvent (the server marks it
  // as sent) rather than through the keyboard: key presses and releases of the
  // keysyms, or a press and release of the first button at a point of the
  // window. The window may be kInputFocus: whichever window has the focus.
  static constexpr unsigned long kInputFocus = 1;  // InputFocus of the protocol
  void sendKeys(unsigned long window, const std::vector<unsigned long>& keysyms);
  void sendClick(unsigned long window, int x, int y);
  // A client message of that type, with `first` as its first item.
  void sendClientMessage(unsigned long window, const std::string& type, unsigned long first = 0);

  // 0x00RRGGBB of the screen at a point (0xFFFFFFFF outside), and of a box, row by
  // row (empty when the box is not on the screen).
  std::uint32_t pixel(int x, int y);
  std::vector<std::uint32_t> image(int x, int y, int w, int h);

  // The text a selection ("PRIMARY", "CLIPBOARD") gives any client that asks for
  // it: nullopt when no one owns it or its owner refuses (waits up to 2 s).
  std::optional<std::string> selectionText(const std::string& selection);

  // A round trip through another client's event loop: _NET_WM_PING to one of its
  // top-level windows, twice. Once answered, the client has read everything sent
  // to it before and made the requests that asked for (a popup's grab is in
  // place); a Qt client may still hold a key or click it has read, for its
  // widgets, for a while after (what that input sets off is waited for). False
  // when no answer comes within 2 s.
  bool ping(unsigned long window);

  void sync();

 private:
  unsigned keycodeFor(unsigned long keysym);

  void* display_ = nullptr;  // Display*, kept out of this header
  std::vector<unsigned> remapped_;
  std::vector<unsigned long> own_;
  unsigned long overlay_ = 0;  // the Composite overlay's id, 0 without the extension
  unsigned long requestor_ = 0;
  unsigned long pings_ = 0;  // an unmapped window of ours that receives selections
  std::map<unsigned long, std::vector<int>> exposed_;  // x0, y0, x1, y1 since the last ask
};

}  // namespace e2e
