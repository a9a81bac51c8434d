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

bool HeadlessBackend::setWindowState(HWND, WindowState state) {
  return !(refuseLock && state == WindowState::Restored);
}

int HeadlessBackend::messageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) {
  boxes.push_back({owner, text, caption, type});
  return boxAnswer;
}

HeadlessBackend& Instance() { return static_cast<HeadlessBackend&>(CurrentBackend()); }

}  // namespace platform::headless
