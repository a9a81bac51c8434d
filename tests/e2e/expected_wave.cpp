#include "expected_wave.h"

#include <algorithm>

#include "platform/core/crt/random.h"
#include "platform/core/user/window_registry.h"
#include "platform/crt.h"
#include "platform/headless/headless_backend.h"
#include "support/field.h"
#include "support/lock_harness.h"

namespace e2e {

ExpectedWaves WavesAt(int cx, int cy, int screenWidth, int screenHeight) {
  using nkvl_test::kWaveBox;
  ExpectedWaves waves;
  // Every wave lies in the hexagon wave's box around its point.
  waves.x = std::max(cx - kWaveBox / 2, 0);
  waves.y = std::max(cy - kWaveBox / 2, 0);
  waves.width = std::min(cx + kWaveBox / 2, screenWidth) - waves.x;
  waves.height = std::min(cy + kWaveBox / 2, screenHeight) - waves.y;

  auto& backend = platform::headless::Instance();
  backend.desktop = RECT{0, 0, screenWidth, screenHeight};
  nkvl_test::Harness lock(screenWidth, screenHeight, WS_EX_TOPMOST);
  platform::SeedRandom(1);         // as the program starts: the swarm's offsets are drawn as it builds
  lock.BuildPatterns();  // the frames come from the program's pattern file
  ShowWindow(lock.hWnd, SW_RESTORE);  // a zeroed surface: lit pixels are the only others
  backend.onFlush = [&] {
    const platform::WindowRecord* rec = platform::FindWindowRecord(lock.hWnd);
    std::vector<std::uint8_t> lit(static_cast<std::size_t>(waves.width) * static_cast<std::size_t>(waves.height));
    for (int y = 0; y < waves.height; ++y)
      for (int x = 0; x < waves.width; ++x)
        lit[static_cast<std::size_t>(y) * waves.width + x] =
            rec->surface.pixels[static_cast<std::size_t>(waves.y + y) * screenWidth + waves.x + x] != 0;
    waves.steps.insert(std::move(lit));
  };
  // As the lock window plays them at a press, with a short wait.
  const int delays[] = {1, 1, 5};
  for (int type = 0; type < 3; ++type) lock.PlayBitmapAnimation(cx, cy, type, 1, delays[type]);
  backend.onFlush = nullptr;
  return waves;
}

}  // namespace e2e
