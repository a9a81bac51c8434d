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
#include "support/lock_harness.h"

namespace {

platform::headless::HeadlessBackend g_backend;

void BM_ComputeAllFrames(benchmark::State& state) {
  // No pattern file open: every frame is computed, none is written.
  nkvl_test::Harness lock;
  for (auto _ : state) {
    lock.CreateKVL1();
    lock.CreateKVL2();
    lock.CreateKVL3();
    lock.ReleaseFrames();
  }
}

void BM_LoadAllFrames(benchmark::State& state) {
  // A first start writes the file and names it in the profile.
  nkvl_test::Harness lock;
  lock.BuildPatterns();
  lock.ReleaseFrames();
  g_backend.boxes.clear();
  for (auto _ : state) {
    lock.BuildPatterns();
    lock.ReleaseFrames();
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
