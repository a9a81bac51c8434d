// Small helpers of the drawing-engine tests.
#pragma once
#include <vector>

#include "platform/win.h"
#include "support/frames.h"
#include "support/test_window.h"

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

// A restored window of the given client size, drawn on through window DCs.
inline HWND MakeWindow(int width, int height) {
  HWND h = nkvl_test::MakeTestWindow(width, height);
  ShowWindow(h, SW_RESTORE);
  return h;
}

}  // namespace gdi_test
