// What the core asks of a window-system back end. The core owns windows, queue,
// menus and pixels; a back end shows them, turns its input into posted messages and
// runs the modal boxes. Exactly one back end is installed before WinMain runs.
#pragma once
#include <string>

#include "platform/types.h"

namespace platform {

enum class WindowState { Hidden, Iconic, Restored };
enum class CursorShape { Arrow, Wait };

class Backend {
 public:
  virtual ~Backend() = default;

  // Handles the back end's pending events, turning input into posted messages.
  // With block set, first waits (without spinning) until at least one event came.
  virtual void processEvents(bool block) = 0;

  virtual RECT desktopRect() = 0;

  // A window was created (its record exists) or is about to be destroyed.
  virtual void windowCreated(HWND hWnd) = 0;
  virtual void windowDestroyed(HWND hWnd) = 0;

  // Moves the window into a state. A window without background brush that is
  // restored first gets the desktop under it copied into its surface. Returns false
  // when the state cannot be had (a lock whose grabs failed); the core then keeps
  // the window as it was.
  virtual bool setWindowState(HWND hWnd, WindowState state) = 0;

  // Pushes the dirty box of the window's surface towards the display.
  virtual void present(HWND hWnd, const RECT& dirty) = 0;
  // Everything pushed so far is on the display server when this returns.
  virtual void flush() = 0;

  // The window's system menu or title changed.
  virtual void windowMenuChanged(HWND hWnd) = 0;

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
