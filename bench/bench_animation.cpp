// Cost of one field animation step on the headless back end, on a small and a large
// screen: restoring the 400 x 400 box and painting one 400 x 400 frame (two blits),
// then pushing the dirty box. The cost should follow the box, not the screen.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "animation_scene.h"
#include "platform/headless/headless_backend.h"

namespace {

platform::headless::HeadlessBackend g_backend;

// One step as the playback draws it, followed by the push that its wait makes.
void BM_Step(benchmark::State& state) {
  g_backend.desktop = RECT{0, 0, static_cast<LONG>(state.range(0)), static_cast<LONG>(state.range(1))};
  bench::Scene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  bench::Step step(scene);
  for (auto _ : state) step.run();
}

// A whole call playing a one-step sequence without waiting: the save of the box,
// the step, and the drawing objects made and released.
void BM_PlayOneStep(benchmark::State& state) {
  g_backend.desktop = RECT{0, 0, static_cast<LONG>(state.range(0)), static_cast<LONG>(state.range(1))};
  bench::Scene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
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
