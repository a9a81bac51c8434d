// Small helpers of the drawing-engine tests.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/win.h"

namespace gdi_test {

// A memory DC holding the bitmap; the DC's first bitmap is put back and the DC
// deleted at the end of scope.
class MemoryDC {
 public:
  explicit MemoryDC(HBITMAP bitmap, HDC compatible = nullptr)
      : dc_(CreateCompatibleDC(compatible)), first_(SelectObject(dc_, bitmap)) {}
  ~MemoryDC() {
    SelectObject(dc_, first_);
    DeleteDC(dc_);
  }
  MemoryDC(const MemoryDC&) = delete;
  MemoryDC& operator=(const MemoryDC&) = delete;
  operator HDC() const { return dc_; }

 private:
  HDC dc_;
  HGDIOBJ first_;
};

inline std::vector<BYTE> Bits(HBITMAP bitmap) {
  BITMAP bm{};
  GetObject(bitmap, sizeof bm, &bm);
  std::vector<BYTE> bits(static_cast<std::size_t>(bm.bmWidthBytes) * static_cast<std::size_t>(bm.bmHeight));
  GetBitmapBits(bitmap, static_cast<LONG>(bits.size()), bits.data());
  return bits;
}

// Pixel (x, y) of monochrome rows, widthBytes bytes each, leftmost pixel in the top bit.
inline bool MonoBit(const std::vector<BYTE>& rows, int widthBytes, int x, int y) {
  return (rows[static_cast<std::size_t>(y * widthBytes + x / 8)] >> (7 - x % 8)) & 1;
}

inline void SetMonoBit(std::vector<BYTE>& rows, int widthBytes, int x, int y) {
  rows[static_cast<std::size_t>(y * widthBytes + x / 8)] |= static_cast<BYTE>(0x80 >> (x % 8));
}

// A restored window of the given client size, drawn on through window DCs.
inline HWND MakeWindow(int width, int height) {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "GdiTest";
  RegisterClass(&wc);  // already registered after the first call
  HWND h = CreateWindowEx(0, "GdiTest", "gdi", WS_POPUP, 0, 0, width, height, nullptr, nullptr, nullptr, nullptr);
  ShowWindow(h, SW_RESTORE);
  return h;
}

// A fixed pseudo-random bit pattern, so that every case sees many shapes.
inline std::vector<BYTE> NoiseBytes(std::size_t n, std::uint32_t seed) {
  std::vector<BYTE> out(n);
  for (BYTE& b : out) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<BYTE>(seed >> 16);
  }
  return out;
}

}  // namespace gdi_test
