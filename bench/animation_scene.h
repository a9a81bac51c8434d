// A lock window covering (0, 0, width, height) with one field frame of the hexagon
// wave's box in table 0, and the program's own playback step on it: shared by the
// step benchmarks of every back end. The back end must be installed first.
#pragma once
#include "animation/field_animation.h"
#include "palette/APPALDLG.h"
#include "platform/core/user/presentation.h"
#include "platform/win.h"
#include "shell/NKVL.h"
#include "support/field.h"
#include "support/frames.h"
#include "support/lock_harness.h"

namespace bench {

using nkvl_test::kWaveBox;

struct Scene {
  // exStyle: WS_EX_TRANSPARENT added for a transparent lock.
  Scene(int width, int height, DWORD exStyle = WS_EX_TOPMOST)
      : lock(width, height, exStyle), x(width / 2), y(height / 2) {
    ShowWindow(lock.hWnd, SW_RESTORE);
    lock.appPalette = nkvl_test::NewDefaultPalette(lock.hWnd);
    // Two sparse dot patterns, like field frames: noise bits in every fourth column.
    const int rowBytes = nkvl_test::MonoRowBytes(kWaveBox);
    for (int k = 0; k < 2; ++k) {
      const std::vector<BYTE> noise =
          nkvl_test::NoiseBytes(static_cast<std::size_t>(rowBytes) * kWaveBox, static_cast<unsigned>(1 + k));
      HBITMAP frame = nkvl_test::MakeMonoFrame(
          kWaveBox, kWaveBox, [&](int fx, int fy) { return fx % 4 == 3 && nkvl_test::MonoBit(noise, rowBytes, fx, fy); });
      lock.RegisterBitmap(frame);
      lock.pattern1[k] = BitmapAnimation{frame, -kWaveBox / 2, -kWaveBox / 2, kWaveBox, kWaveBox};
    }
    lock.pattern1[2] = BitmapAnimation{EndOfSequence, 0, 0, 0, 0};
  }

  nkvl_test::Harness lock;
  int x, y;
};

// One playback of table 0 at the scene's centre, its box saved. With alternate set
// the steps draw the scene's two frames in turn, so that each differs from the one
// before, as in a wave; otherwise always the first.
class Step {
 public:
  explicit Step(Scene& scene, bool alternate = false)
      : playback_(scene.lock, GetDC(scene.lock.hWnd), 0, scene.x, scene.y), alternate_(alternate) {}

  // The program's step, then the push that its wait makes first (Sleep's one
  // present rule).
  void run() {
    playback_.Step(next_, 1);
    if (alternate_) next_ ^= 1;
    platform::PresentPending();
  }

 private:
  FieldPlayback playback_;
  bool alternate_;
  std::size_t next_ = 0;
};

}  // namespace bench
