#include "platform/headless/headless_backend.h"

#include <cstdio>
#include <cstdlib>

namespace platform::headless {

void HeadlessBackend::processEvents(bool block) {
  // Nothing can ever arrive here: a blocking wait would never end.
  if (block) {
    std::fprintf(stderr, "headless back end: waiting for events that can never come\n");
    std::abort();
  }
}

void HeadlessBackend::windowCreated(HWND hWnd, const WindowTraits& traits) {
  windows[hWnd] = ShownWindow{};
  windows[hWnd].traits = traits;
}

void HeadlessBackend::surfaceChanged(HWND hWnd, const RECT& rect, const SurfaceView& surface) {
  ShownWindow& w = windows[hWnd];
  w.traits.rect = rect;
  w.surface = surface;
}

LockFailure HeadlessBackend::setWindowState(HWND hWnd, WindowState state) {
  ShownWindow& w = windows[hWnd];
  if (w.traits.lock && state == WindowState::Restored) {
    if (lockFailure != LockFailure::None) return lockFailure;
    ++locksTaken;
  }
  w.state = state;
  w.locked = w.traits.lock && state == WindowState::Restored;
  return LockFailure::None;
}

int HeadlessBackend::messageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) {
  boxes.push_back({owner, text, caption, type});
  return boxAnswer;
}

bool HeadlessBackend::anyLocked() const {
  for (const auto& [hWnd, w] : windows)
    if (w.locked) return true;
  return false;
}

HeadlessBackend& Instance() { return static_cast<HeadlessBackend&>(CurrentBackend()); }

}  // namespace platform::headless
