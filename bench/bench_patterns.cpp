// Cost of the pattern part of a start: computing all 13 frames on the canvas (a
// first start, here without writing them), and loading them from a complete
// pattern file (every later start). Goals: under 5 ms and under 1 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/core/backend.h"
#include "platform/headless/headless_backend.h"
#include "platform/win.h"
#include "shell/NKVL.h"

namespace {

platform::headless::HeadlessBackend g_backend;

LRESULT CALLBACK BenchProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

// A lock window object with a small window of its own, as the builders need a DC.
class Lock : public MainWindow {
 public:
  Lock() {
    static const bool registered = [] {
      WNDCLASS wc{};
      wc.lpfnWndProc = BenchProc;
      wc.lpszClassName = "PatternBench";
      return RegisterClass(&wc) != 0;
    }();
    if (registered)
      hWnd = CreateWindowEx(0, "PatternBench", "", WS_POPUP, 0, 0, 16, 16, nullptr, nullptr, nullptr, nullptr);
  }
  ~Lock() { DestroyWindow(hWnd); }

  void Build() {
    BitmapCount = 0;
    CreateKVL1();
    CreateKVL2();
    CreateKVL3();
  }
};

void BM_ComputeAllFrames(benchmark::State& state) {
  Lock lock;
  for (auto _ : state) {
    lock.Build();
    lock.DeleteBitmap();
  }
}

void BM_LoadAllFrames(benchmark::State& state) {
  // A first start writes the file and names it in the profile.
  Lock lock;
  lock.BitmapCount = 0;
  lock.InitializeFile();
  lock.Build();
  lock.TerminateFile();
  lock.DeleteBitmap();
  g_backend.boxes.clear();
  for (auto _ : state) {
    lock.InitializeFile();
    lock.Build();
    lock.TerminateFile();
    lock.DeleteBitmap();
  }
  if (!g_backend.boxes.empty()) state.SkipWithError("the frames were computed, not loaded");
}

BENCHMARK(BM_ComputeAllFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAllFrames)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // The pattern file and its profile key go to a directory of our own.
  char dir[] = "/tmp/nkvl-bench-XXXXXX";
  if (!mkdtemp(dir)) return 1;
  setenv("NKVL_WINDIR", dir, 1);
  if (chdir(dir) != 0) return 1;
  platform::SetBackend(&g_backend);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (chdir("/") != 0) return 1;
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return 0;
}
