// Cost of one field animation step on the headless back end, on a small and a large
// screen: restoring the 400 x 400 box and painting one 400 x 400 frame (two blits),
// then pushing the dirty box. The cost should follow the box, not the screen.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "palette/APPALDLG.h"
#include "platform/core/backend.h"
#include "platform/core/window_registry.h"
#include "platform/headless/headless_backend.h"
#include "platform/win.h"
#include "shell/NKVL.h"

namespace {

platform::headless::HeadlessBackend g_backend;

constexpr int kSide = 400;

class Lock : public MainWindow {
 public:
  Lock() = default;
};

LRESULT CALLBACK BenchProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

HBITMAP MakeFrame() {
  const int rowBytes = (kSide + 15) / 16 * 2;
  std::vector<BYTE> bits(static_cast<std::size_t>(rowBytes) * kSide);
  std::uint32_t state = 1;
  for (BYTE& b : bits) {
    state = state * 1103515245u + 12345u;
    b = static_cast<BYTE>((state >> 16) & 0x11);  // a sparse dot pattern, like a field frame
  }
  return CreateBitmap(kSide, kSide, 1, 1, bits.data());
}

// A lock window of the given screen size with one 400 x 400 frame in table 0.
struct Scene {
  Scene(int width, int height) {
    g_backend.desktop = RECT{0, 0, width, height};
    WNDCLASS wc{};
    wc.lpfnWndProc = BenchProc;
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

  Lock lock;
  HWND hwnd = nullptr;
  HBITMAP frame = nullptr;
  int x = 0, y = 0;
};

// One step as the playback draws it, followed by the push that its wait makes.
void BM_Step(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  HDC dc = GetDC(scene.hwnd);
  HDC memdc = CreateCompatibleDC(dc);
  HDC bitdc = CreateCompatibleDC(dc);
  HBITMAP save = CreateCompatibleBitmap(dc, kSide, kSide);
  HGDIOBJ memOwn = SelectObject(memdc, save);
  HGDIOBJ bitOwn = SelectObject(bitdc, scene.frame);
  const int bx = scene.x - kSide / 2, by = scene.y - kSide / 2;
  const COLORREF fcolor = scene.lock.appPalette->GetRGB(0);
  BitBlt(memdc, 0, 0, kSide, kSide, dc, bx, by, SRCCOPY);
  for (auto _ : state) {
    BitBlt(dc, bx, by, kSide, kSide, memdc, 0, 0, SRCCOPY);
    SetBkColor(dc, RGB(0, 0, 0));
    SetTextColor(dc, RGB(255, 255, 255));
    BitBlt(dc, bx, by, kSide, kSide, bitdc, 0, 0, SRCAND);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, fcolor);
    BitBlt(dc, bx, by, kSide, kSide, bitdc, 0, 0, SRCPAINT);
    platform::PresentDirty();
    g_backend.flush();
  }
  SelectObject(memdc, memOwn);
  SelectObject(bitdc, bitOwn);
  DeleteObject(save);
  ReleaseDC(scene.hwnd, dc);
  DeleteDC(memdc);
  DeleteDC(bitdc);
}

// A whole call playing a one-step sequence without waiting: the save of the box,
// the step, and the drawing objects made and released.
void BM_PlayOneStep(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) scene.lock.PlayBitmapAnimation(scene.x, scene.y, 0, 0, 1);
}

BENCHMARK(BM_Step)->Args({1280, 1024})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayOneStep)->Args({1280, 1024})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // The palette writes its keys: keep them in a directory of our own, never the
  // user's profile.
  char dir[] = "/tmp/nkvl-bench-XXXXXX";
  if (!mkdtemp(dir)) return 1;
  setenv("NKVL_WINDIR", dir, 1);
  platform::SetBackend(&g_backend);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return 0;
}
