// The field drawing primitives: random dotted lines, hexagon bands and octagon bands.
// The order of the random draws and of every floating-point operation is part of the
// pattern file's contents, so the formulas are evaluated exactly as written here.
#include <cmath>

#include "patterns/canvas.h"
#include "shell/NKVL.h"

namespace {

// The angle k * 60 degrees. Read through a volatile so that the compiler never
// evaluates sin and cos of it at build time with a different rounding than the
// run-time library: every build must draw the same dots.
double SixthTurn(int k) {
  volatile double angle = (k * kPi) / 3.0;
  return angle;
}

}  // namespace

int MainWindow::Rands(BYTE* bitmap, double sx, double sy, double ex, double ey, double _ratio) {
  // Densities beyond 0..1 mean "nothing" and "every dot"; clamping keeps the
  // conversion to int defined for any argument.
  double ratio = _ratio > 0.0 ? (_ratio < 1.0 ? _ratio : 1.0) : 0.0;
  int percent = static_cast<int>(ratio * 100.0);
  double length = std::hypot(sx - ex, sy - ey);
  int count = 0;
  for (int t = 0; t < length; ++t) {
    int r = Random() % 100;  // one draw per candidate dot, set or not
    if (r < percent) {
      int y = static_cast<int>((ey - sy) * t / length + sy);
      int x = static_cast<int>((ex - sx) * t / length + sx);
      PutPixel(bitmap, x, y);
      ++count;
    }
  }
  return count;
}

void MainWindow::DrawKVL1Element(BYTE* bitmap, int width, int height, int rst, int ren) {
  int cx = width / 2;
  int cy = height / 2;
  int n = ren - rst;
  for (int m = 0; m < n; ++m) {
    int l = rst + m;
    for (int s = 0; s < 6; ++s) {
      double a0 = SixthTurn(s);
      double a1 = SixthTurn(s + 1);
      Rands(bitmap, cx + l * std::sin(a0), cy + l * std::cos(a0), cx + l * std::sin(a1),
            cy + l * std::cos(a1), m / (n * 0.7));
    }
  }
}

void MainWindow::DrawKVL2Element(BYTE* bitmap, int width, int height, int rx, int ry) {
  const double ct = 10.0;
  const double h = rx;
  const double v = ry;
  // Vertices of the innermost ring and how far each moves per ring.
  double x[8] = {h, h + ct, h + ct, h, -h, -(h + ct), -(h + ct), -h};
  double y[8] = {v + ct, v, -v, -(v + ct), -(v + ct), -v, v, v + ct};
  const double dx[8] = {0.2, 0.7, 0.7, 0.2, -0.2, -0.7, -0.7, -0.2};
  const double dy[8] = {0.7, 0.2, -0.2, -0.7, -0.7, -0.2, 0.2, 0.7};
  int cx = width / 2;
  int cy = height / 2;
  for (int k = 0; k < 8; ++k) {
    x[k] += cx;
    y[k] += cy;
  }
  for (int m = 0; m < 15; ++m) {
    for (int k = 0; k < 8; ++k) {
      int k2 = (k + 1) % 8;
      Rands(bitmap, x[k] + dx[k] * m, y[k] + dy[k] * m, x[k2] + dx[k2] * m, y[k2] + dy[k2] * m, m / 10.0);
    }
  }
}
