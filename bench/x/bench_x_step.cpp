// Cost of one field animation step through the desktop back end on the X server of
// $DISPLAY, on a full-screen lock window of the screen's size: restoring the
// 400 x 400 box, painting one frame (two blits), pushing the dirty box and the
// round trip after it. Run it on a small and a large screen (bench/x/run.sh): the
// cost should follow the box, not the screen. BM_StepTransparent does the same on
// a transparent lock, whose shape follows the frame's pixels at every push: two
// frames in turn, so that the shape changes all over at every step.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "animation_scene.h"
#include "desktop.h"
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

// One lock window at a time, kept over the repetitions of its kind: each
// repetition times the same steps on it, and the window shows once.
struct Shown {
  DWORD exStyle = 0;
  std::unique_ptr<bench::Scene> scene;
  std::unique_ptr<bench::Step> step;
  bool shows = false;
};
Shown& Current() {
  static Shown shown;
  return shown;
}

void BM_Step(benchmark::State& state, DWORD exStyle) {
  Shown& shown = Current();
  if (!shown.scene || shown.exStyle != exStyle) {
    shown.step.reset();
    shown.scene.reset();
    const RECT desktop = platform::CurrentBackend().desktopRect();
    shown.exStyle = exStyle;
    shown.scene = std::make_unique<bench::Scene>(desktop.right - desktop.left, desktop.bottom - desktop.top, exStyle);
    shown.step = std::make_unique<bench::Step>(*shown.scene, (exStyle & WS_EX_TRANSPARENT) != 0);
    // A window that is not exposed yet pushes nothing: steps until one shows (on
    // a loaded machine that may take a while).
    shown.shows = e2e::Eventually(
        [&] {
          platform::CurrentBackend().processEvents(false);
          shown.step->run();
          return BoxShowsFrame(*shown.scene);
        },
        std::chrono::seconds(30));
  }
  if (!shown.shows) {
    state.SkipWithError("the lock window never showed the frame on the X server");
    return;
  }
  for (auto _ : state) shown.step->run();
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
    const std::string screen = "/" + std::to_string(size.width()) + "x" + std::to_string(size.height());
    const struct {
      const char* name;
      DWORD exStyle;
      int iterations;
    } kinds[] = {{"BM_Step", WS_EX_TOPMOST, 2000}, {"BM_StepTransparent", WS_EX_TOPMOST | WS_EX_TRANSPARENT, 300}};
    for (const auto& kind : kinds) {
      // The machine's load moves single runs a lot: the least of several is the cost.
      benchmark::RegisterBenchmark((kind.name + screen).c_str(), BM_Step, kind.exStyle)
          ->Iterations(kind.iterations)
          ->Repetitions(7)
          ->ComputeStatistics("min",
                              [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
          ->ReportAggregatesOnly(true)
          ->Unit(benchmark::kMicrosecond);
    }
  } else {
    benchmark::RegisterBenchmark("BM_Step", BM_NoDisplay);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Current() = Shown{};
  platform::SetBackend(nullptr);
  backend.reset();
  app.reset();
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return 0;
}
