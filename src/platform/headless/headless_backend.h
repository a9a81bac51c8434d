// A back end without a display: it keeps what the core told it (each window's
// traits, state, menu and title), records locks and message boxes, and answers
// boxes at once. For tests and offscreen runs.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/backend.h"

namespace platform::headless {

struct RecordedBox {
  HWND owner;
  std::string text;     // UTF-8
  std::string caption;  // UTF-8
  UINT type;
};

// What the back end was told of one window.
struct ShownWindow {
  WindowTraits traits;
  WindowState state = WindowState::Hidden;
  SurfaceView surface;
  std::vector<MenuEntry> menu;
  bool locked = false;  // a lock window while restored: grabs held
};

class HeadlessBackend : public Backend {
 public:
  void processEvents(bool block) override;
  RECT desktopRect() override { return desktop; }
  void windowCreated(HWND hWnd, const WindowTraits& traits) override;
  void windowDestroyed(HWND hWnd) override { windows.erase(hWnd); }
  void surfaceChanged(HWND hWnd, const RECT& rect, const SurfaceView& surface) override;
  void titleChanged(HWND hWnd, const std::string& title) override { windows[hWnd].traits.title = title; }
  void menuChanged(HWND hWnd, const std::vector<MenuEntry>& items) override { windows[hWnd].menu = items; }
  LockFailure setWindowState(HWND hWnd, WindowState state) override;
  void present(HWND, const RECT&) override { ++presents; }
  void flush() override {
    ++flushes;
    if (onFlush) onFlush();
  }
  int messageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override;
  void setCursor(CursorShape shape) override { cursors.push_back(shape); }
  void invalidateScreen() override { ++screenInvalidations; }
  int rasterCaps() override { return caps; }

  // Whether some window holds the lock now.
  bool anyLocked() const;

  RECT desktop{0, 0, 1024, 768};
  int caps = 0;
  // Restoring a lock window fails with this reason, as when grabs cannot be had.
  LockFailure lockFailure = LockFailure::None;
  int locksTaken = 0;
  int boxAnswer = 1;  // IDOK
  std::map<HWND, ShownWindow> windows;
  std::vector<RecordedBox> boxes;
  std::vector<CursorShape> cursors;
  int presents = 0;
  int flushes = 0;
  // Called at each flush, after the count: a test sees what the screen would show.
  std::function<void()> onFlush;
  int screenInvalidations = 0;
};

// The back end installed by the test entry point.
HeadlessBackend& Instance();

}  // namespace platform::headless
