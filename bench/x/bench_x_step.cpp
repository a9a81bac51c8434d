// Cost of one field animation step through the desktop back end on the X server of
// $DISPLAY, on a full-screen lock window of the screen's size: restoring the
// 400 x 400 box, painting one frame (two blits), pushing the dirty box and the
// round trip after it. Run it on a small and a large screen (bench/x/run.sh): the
// cost should follow the box, not the screen.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "animation_scene.h"
#include "platform/qt/qt_backend.h"

namespace {

// The box of the frame as the X server shows it holds the field colour.
bool BoxShowsFrame(const bench::Scene& scene) {
  using nkvl_test::kWaveBox;
  const QImage shot = QGuiApplication::primaryScreen()
                          ->grabWindow(0, scene.x - kWaveBox / 2, scene.y - kWaveBox / 2, kWaveBox, kWaveBox)
                          .toImage()
                          .convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x)
      if ((shot.pixel(x, y) & 0x00FFFFFFu) == nkvl_test::kFieldPixel) return true;
  return false;
}

void BM_Step(benchmark::State& state) {
  const RECT desktop = platform::CurrentBackend().desktopRect();
  bench::Scene scene(desktop.right - desktop.left, desktop.bottom - desktop.top);
  bench::Step step(scene);
  // A window that is not exposed yet pushes nothing: wait until a step shows.
  QElapsedTimer waited;
  waited.start();
  for (;;) {
    platform::CurrentBackend().processEvents(false);
    step.run();
    if (BoxShowsFrame(scene)) break;
    if (waited.elapsed() > 5000) {
      state.SkipWithError("the lock window never showed the frame on the X server");
      return;
    }
  }
  for (auto _ : state) step.run();
}

void BM_NoDisplay(benchmark::State& state) {
  for (auto _ : state) {
  }
  state.SkipWithError("needs an X display in $DISPLAY (bench/x/run.sh starts private ones)");
}

}  // namespace

int main(int argc, char** argv) {
  const bool display = std::getenv("DISPLAY") != nullptr;
  // The palette writes its keys: keep them in a directory of our own, never the
  // user's profile.
  char dir[] = "/tmp/nkvl-bench-XXXXXX";
  if (!mkdtemp(dir)) return 1;
  setenv("NKVL_WINDIR", dir, 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);

  std::optional<QApplication> app;
  std::optional<platform::qt::QtBackend> backend;
  if (display) {
    app.emplace(argc, argv);
    backend.emplace();
    platform::SetBackend(&*backend);
    const QSize size = QGuiApplication::primaryScreen()->size();
    const std::string name = "BM_Step/" + std::to_string(size.width()) + "x" + std::to_string(size.height());
    // The machine's load moves single runs a lot: the least of several is the cost.
    benchmark::RegisterBenchmark(name.c_str(), BM_Step)
        ->Iterations(2000)
        ->Repetitions(7)
        ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMicrosecond);
  } else {
    benchmark::RegisterBenchmark("BM_Step", BM_NoDisplay);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  platform::SetBackend(nullptr);
  backend.reset();
  app.reset();
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return 0;
}
