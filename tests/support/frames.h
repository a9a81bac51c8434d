// Monochrome frames and a fixed noise source, shared by the tests and the
// benchmarks.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/win.h"

namespace nkvl_test {

// n bytes of fixed pseudo-random noise: the ISO C generator's recurrence from
// seed, bits 16 to 23 of each state, the same on every machine.
std::vector<BYTE> NoiseBytes(std::size_t n, std::uint32_t seed);

// Bytes of one row of a monochrome bitmap in the device format: padded to 16 bits.
constexpr int MonoRowBytes(int width) { return (width + 15) / 16 * 2; }

// Pixel (x, y) of monochrome rows, widthBytes bytes each, leftmost pixel in the top bit.
inline bool MonoBit(const std::vector<BYTE>& rows, int widthBytes, int x, int y) {
  return (rows[static_cast<std::size_t>(y) * widthBytes + x / 8] >> (7 - x % 8)) & 1;
}

inline void SetMonoBit(std::vector<BYTE>& rows, int widthBytes, int x, int y) {
  rows[static_cast<std::size_t>(y) * widthBytes + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
}

// A monochrome frame bitmap of width x height, pixel (x, y) lit where lit(x, y).
HBITMAP MakeMonoFrame(int width, int height, const std::function<bool(int x, int y)>& lit);

}  // namespace nkvl_test
