// What the core asks of a window-system back end. The core owns windows, queue,
// menus and pixels and decides what each window is; a back end is a view: it is
// told what to show when it changes, and reports what the user did through the
// entry points of platform/core/events.h. It never reads the core's records.
// Exactly one back end is installed before WinMain runs.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/icon.h"
#include "platform/types.h"

namespace platform {

enum class WindowState { Hidden, Iconic, Restored };
enum class CursorShape { Arrow, Wait };

// What a window is, computed by the core when the window is created. Texts are UTF-8.
struct WindowTraits {
  // A topmost popup that covers the desktop: while restored it holds the keyboard
  // and pointer grabs, bypasses the window manager, stays on top and ignores close
  // requests from outside.
  bool lock = false;
  bool transparent = false;    // WS_EX_TRANSPARENT
  bool hasBackground = false;  // without one it shows the desktop that lay under it
  DWORD style = 0;
  DWORD exStyle = 0;
  RECT rect{};
  std::string title;
  std::shared_ptr<const IconImage> icon;  // null: no icon of its own
};

// A window's pixels as the core holds them: 0x00RRGGBB words, row-major, top row
// first, `stride` words a row. Valid until the core announces the next surface of
// the window or the window's destruction.
struct SurfaceView {
  const std::uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
};

// One item of a window's system menu as the user sees it. Text UTF-8.
struct MenuEntry {
  UINT id = 0;
  bool separator = false;
  std::string text;
};

// Why a lock could not be had; the core tells the user. Unsupported: the display
// cannot hold a lock at all (a Wayland session, or no X11 display).
enum class LockFailure { None, KeyboardBusy, PointerBusy, Refused, Unsupported };

class Backend {
 public:
  virtual ~Backend() = default;

  // Handles the back end's pending events, reporting input through events.h.
  // With block set, first waits (without spinning) until at least one event came.
  virtual void processEvents(bool block) = 0;

  virtual RECT desktopRect() = 0;

  // A window was created, with what it is, or is about to be destroyed.
  virtual void windowCreated(HWND hWnd, const WindowTraits& traits) = 0;
  virtual void windowDestroyed(HWND hWnd) = 0;
  // The window's place and its surface changed (creation, a screen-size change).
  virtual void surfaceChanged(HWND hWnd, const RECT& rect, const SurfaceView& surface) = 0;
  virtual void titleChanged(HWND hWnd, const std::string& title) = 0;
  virtual void menuChanged(HWND hWnd, const std::vector<MenuEntry>& items) = 0;

  // Moves the window into a state. A window without background that is restored
  // first gets the desktop under it through events::DesktopSnapshot. A lock window
  // takes its grabs before it is shown; when they cannot be had it stays as it was
  // and the reason is given back.
  virtual LockFailure setWindowState(HWND hWnd, WindowState state) = 0;

  // Pushes the dirty box of the window's surface towards the display.
  virtual void present(HWND hWnd, const RECT& dirty) = 0;
  // Everything pushed so far is on the display server when this returns.
  virtual void flush() = 0;

  // A modal message box; runs nested until closed. Texts are UTF-8.
  virtual int messageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) = 0;

  virtual void setCursor(CursorShape shape) = 0;

  // Every window on the screen repaints itself (InvalidateRect without a window).
  virtual void invalidateScreen() = 0;

  // RASTERCAPS of the screen; a true-colour display has no RC_PALETTE.
  virtual int rasterCaps() { return 0; }
};

void SetBackend(Backend* backend);
Backend& CurrentBackend();

}  // namespace platform
