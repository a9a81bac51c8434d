// The bare lock-window harness, shared by the tests and the benchmarks: a lock
// window object made without its constructor, so that its members are exercised on
// their own, on a plain window of its own (the pattern builders take its DC as
// their format reference, the animation draws into it). Nothing else is set up:
// no palette or sound object, no frames, no profile read.
#pragma once
#include "platform/win.h"
#include "shell/NKVL.h"

class AppPalette;

namespace nkvl_test {

class Harness : public MainWindow {
 public:
  // The lock window's own end releases the window, the registered frames and the
  // palette and sound objects a test gives it.
  explicit Harness(int width = 16, int height = 16, DWORD exStyle = 0);
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  // Deletes the registered frames and empties the registry.
  void ReleaseFrames();
};

// A palette object as the lock window makes it, on hwnd: count slots, each in the
// default field colour, under the program's section.
AppPalette* NewDefaultPalette(HWND hwnd, int count = 3);

}  // namespace nkvl_test
