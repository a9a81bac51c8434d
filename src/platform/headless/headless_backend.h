// A back end without a display: windows change state and draw into their surfaces,
// message boxes are recorded and answered at once. For tests and offscreen runs.
#pragma once
#include <functional>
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

class HeadlessBackend : public Backend {
 public:
  void processEvents(bool block) override;
  RECT desktopRect() override { return desktop; }
  void windowCreated(HWND) override {}
  void windowDestroyed(HWND) override {}
  bool setWindowState(HWND hWnd, WindowState state) override;
  void present(HWND, const RECT&) override { ++presents; }
  void flush() override {
    ++flushes;
    if (onFlush) onFlush();
  }
  void windowMenuChanged(HWND) override {}
  int messageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override;
  void setCursor(CursorShape shape) override { cursors.push_back(shape); }
  void invalidateScreen() override { ++screenInvalidations; }
  int rasterCaps() override { return caps; }

  RECT desktop{0, 0, 1024, 768};
  int caps = 0;
  bool refuseLock = false;  // restoring a window fails, as when grabs cannot be had
  int boxAnswer = 1;        // IDOK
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
