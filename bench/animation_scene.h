// A lock window with one 400 x 400 field frame in table 0, and one animation step
// drawn on it as the playback draws it: shared by the step benchmarks of every back
// end. The back end must be installed first; the window covers (0, 0, width, height).
#pragma once
#include <cstdint>
#include <vector>

#include "palette/APPALDLG.h"
#include "platform/core/backend.h"
#include "platform/core/window_registry.h"
#include "platform/win.h"
#include "shell/NKVL.h"

namespace bench {

inline constexpr int kSide = 400;

class Lock : public MainWindow {
 public:
  Lock() = default;
};

inline LRESULT CALLBACK SceneProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

inline HBITMAP MakeFrame() {
  const int rowBytes = (kSide + 15) / 16 * 2;
  std::vector<BYTE> bits(static_cast<std::size_t>(rowBytes) * kSide);
  std::uint32_t state = 1;
  for (BYTE& b : bits) {
    state = state * 1103515245u + 12345u;
    b = static_cast<BYTE>((state >> 16) & 0x11);  // a sparse dot pattern, like a field frame
  }
  return CreateBitmap(kSide, kSide, 1, 1, bits.data());
}

struct Scene {
  Scene(int width, int height) {
    WNDCLASS wc{};
    wc.lpfnWndProc = SceneProc;
    wc.lpszClassName = "AnimationBench";
    RegisterClass(&wc);
    hwnd = CreateWindowEx(WS_EX_TOPMOST, "AnimationBench", "", WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                          nullptr, nullptr);
    ShowWindow(hwnd, SW_RESTORE);
    auto* set = new PaletteSet[3];
    for (int k = 0; k < 3; ++k) set[k] = PaletteSet{"slot", KVLCR, KVLCG, KVLCB};
    lock.hWnd = hwnd;
    lock.appPalette = new AppPalette(nullptr, hwnd, "Windows-Korvel", set, 3);
    frame = MakeFrame();
    lock.pattern1[0] = BitmapAnimation{frame, -kSide / 2, -kSide / 2, kSide, kSide};
    lock.pattern1[1] = BitmapAnimation{EndOfSequence, 0, 0, 0, 0};
    x = width / 2;
    y = height / 2;
  }
  ~Scene() {
    delete lock.appPalette;
    DeleteObject(frame);
    DestroyWindow(hwnd);
  }
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  Lock lock;
  HWND hwnd = nullptr;
  HBITMAP frame = nullptr;
  int x = 0, y = 0;
};

// The drawing objects of one playback, with the box under the frame saved.
class Step {
 public:
  explicit Step(const Scene& scene)
      : hwnd_(scene.hwnd),
        dc_(GetDC(hwnd_)),
        memdc_(CreateCompatibleDC(dc_)),
        bitdc_(CreateCompatibleDC(dc_)),
        save_(CreateCompatibleBitmap(dc_, kSide, kSide)),
        memOwn_(SelectObject(memdc_, save_)),
        bitOwn_(SelectObject(bitdc_, scene.frame)),
        bx_(scene.x - kSide / 2),
        by_(scene.y - kSide / 2),
        fcolor_(scene.lock.appPalette->GetRGB(0)) {
    BitBlt(memdc_, 0, 0, kSide, kSide, dc_, bx_, by_, SRCCOPY);
  }
  ~Step() {
    SelectObject(memdc_, memOwn_);
    SelectObject(bitdc_, bitOwn_);
    DeleteObject(save_);
    ReleaseDC(hwnd_, dc_);
    DeleteDC(memdc_);
    DeleteDC(bitdc_);
  }
  Step(const Step&) = delete;
  Step& operator=(const Step&) = delete;

  // One step, followed by the push that its wait makes.
  void run() {
    BitBlt(dc_, bx_, by_, kSide, kSide, memdc_, 0, 0, SRCCOPY);
    SetBkColor(dc_, RGB(0, 0, 0));
    SetTextColor(dc_, RGB(255, 255, 255));
    BitBlt(dc_, bx_, by_, kSide, kSide, bitdc_, 0, 0, SRCAND);
    SetTextColor(dc_, RGB(0, 0, 0));
    SetBkColor(dc_, fcolor_);
    BitBlt(dc_, bx_, by_, kSide, kSide, bitdc_, 0, 0, SRCPAINT);
    platform::PresentPending();
  }

 private:
  HWND hwnd_;
  HDC dc_, memdc_, bitdc_;
  HBITMAP save_;
  HGDIOBJ memOwn_, bitOwn_;
  int bx_, by_;
  COLORREF fcolor_;
};

}  // namespace bench
