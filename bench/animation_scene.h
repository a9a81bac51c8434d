// A lock window covering (0, 0, width, height) with one field frame of the hexagon
// wave's box in table 0, and the program's own playback step on it: shared by the
// step benchmarks of every back end. The back end must be installed first.
#pragma once
#include "animation/field_animation.h"
#include "palette/APPALDLG.h"
#include "platform/core/presentation.h"
#include "platform/win.h"
#include "shell/NKVL.h"
#include "support/field.h"
#include "support/frames.h"
#include "support/lock_harness.h"

namespace bench {

using nkvl_test::kWaveBox;

struct Scene {
  Scene(int width, int height) : lock(width, height, WS_EX_TOPMOST), x(width / 2), y(height / 2) {
    ShowWindow(lock.hWnd, SW_RESTORE);
    lock.appPalette = nkvl_test::NewDefaultPalette(lock.hWnd);
    // A sparse dot pattern, like a field frame: noise bits in every fourth column.
    const int rowBytes = nkvl_test::MonoRowBytes(kWaveBox);
    const std::vector<BYTE> noise = nkvl_test::NoiseBytes(static_cast<std::size_t>(rowBytes) * kWaveBox, 1);
    HBITMAP frame = nkvl_test::MakeMonoFrame(
        kWaveBox, kWaveBox, [&](int fx, int fy) { return fx % 4 == 3 && nkvl_test::MonoBit(noise, rowBytes, fx, fy); });
    lock.RegisterBitmap(frame);
    lock.pattern1[0] = BitmapAnimation{frame, -kWaveBox / 2, -kWaveBox / 2, kWaveBox, kWaveBox};
    lock.pattern1[1] = BitmapAnimation{EndOfSequence, 0, 0, 0, 0};
  }

  nkvl_test::Harness lock;
  int x, y;
};

// One playback of table 0 at the scene's centre, its box saved.
class Step {
 public:
  explicit Step(Scene& scene) : playback_(scene.lock, GetDC(scene.lock.hWnd), 0, scene.x, scene.y) {}

  // The program's step, then the push that its wait makes first (Sleep's one
  // present rule).
  void run() {
    playback_.Step(0, 1);
    platform::PresentPending();
  }

 private:
  FieldPlayback playback_;
};

}  // namespace bench
