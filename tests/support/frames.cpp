/*
 * Makes repeatable noise and one-bit test bitmaps.
 */
#include "support/frames.h"

namespace nkvl_test {

std::vector<BYTE> NoiseBytes(std::size_t n, std::uint32_t seed) {
  std::vector<BYTE> out(n);
  for (BYTE& b : out) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<BYTE>(seed >> 16);
  }
  return out;
}

// Rows start out all zero, so only lit pixels are set. At width 17 a row takes 4 bytes, and the
// bits past the width stay clear.
HBITMAP MakeMonoFrame(int width, int height, const std::function<bool(int x, int y)>& lit) {
  const int rowBytes = MonoRowBytes(width);
  std::vector<BYTE> rows(static_cast<std::size_t>(rowBytes) * height, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (lit(x, y)) SetMonoBit(rows, rowBytes, x, y);
  return CreateBitmap(width, height, 1, 1, rows.data());
}

}  // namespace nkvl_test
