// The three field sequences: their 13 frame bitmaps (loaded from the pattern file or
// drawn on the canvas), the frame tables and the registry that owns the bitmaps.
#include "patterns/sequences.h"

#include <cmath>
#include <iterator>
#include <new>

#include "patterns/canvas.h"
#include "shell/NKVL.h"

namespace {

// The drawing resources of one builder: the lock window's DC, the canvas header and
// the canvas bytes, reused for every frame the builder computes.
class FrameSource {
 public:
  explicit FrameSource(MainWindow& window)
      : window_(window),
        dc_(GetDC(window.hWnd)),
        info_(window.CreateDIB()),
        canvas_(new (std::nothrow) BYTE[kCanvasBytes]) {}
  ~FrameSource() {
    ReleaseDC(window_.hWnd, dc_);
    ReleaseDIB(info_);
    delete[] canvas_;
  }
  FrameSource(const FrameSource&) = delete;
  FrameSource& operator=(const FrameSource&) = delete;

  // The next frame: from the pattern file, or drawn by draw(canvas) and then appended
  // to the file being written. A frame that cannot be had at all stands as an empty
  // step in the tables and is not registered.
  template <class Draw>
  HBITMAP Next(int width, int height, Draw draw) {
    HBITMAP frame = window_.LoadBitmap();
    if (!frame) frame = Compute(width, height, draw);
    if (!frame) return EmptyStep;
    window_.RegisterBitmap(frame);
    return frame;
  }

 private:
  template <class Draw>
  HBITMAP Compute(int width, int height, Draw draw) {
    if (!info_ || !canvas_) {
      window_.SaveBitmap(nullptr);  // the file being written ends before this frame
      return nullptr;
    }
    window_.ClearDIB(canvas_);
    draw(canvas_);
    HBITMAP frame = CreateBitmap(width, height, 1, 1, nullptr);
    window_.DIBToBitmap(info_, canvas_, dc_, frame, width, height);
    return frame;
  }

  MainWindow& window_;
  HDC dc_;
  BITMAPINFO* info_;
  BYTE* canvas_;
};

// 100 rays of random length and direction, 30 % dotted, from (cx, cy).
void Burst(MainWindow& window, BYTE* canvas, double cx, double cy) {
  for (int i = 0; i < 100; ++i) {
    double len = Random() % 100;
    double a = ((Random() % 100) / 50.0) * kPi;
    window.Rands(canvas, cx, cy, cx + std::sin(a) * len, cy + std::cos(a) * len, 0.3);
  }
}

// A wave table: the burst, four growing outlines, thirteen steps of the loop frame,
// one empty step and the end. Every frame is centred on the click point.
void FillWave(BitmapAnimation (&table)[30], HBITMAP start, const HBITMAP (&grow)[4], int growW, int growH,
              HBITMAP loop, int loopW, int loopH) {
  auto centred = [](HBITMAP b, int w, int h) {
    return BitmapAnimation{b, static_cast<std::int16_t>(-w / 2), static_cast<std::int16_t>(-h / 2),
                           static_cast<std::int16_t>(w), static_cast<std::int16_t>(h)};
  };
  for (BitmapAnimation& step : table) step = centred(loop, loopW, loopH);
  table[0].bitmap = start;
  for (int k = 0; k < 4; ++k) table[k + 1] = centred(grow[k], growW * (k + 1), growH * (k + 1));
  table[18].bitmap = EmptyStep;
  table[19].bitmap = EndOfSequence;
}

}  // namespace

void MainWindow::CreateKVL1() {
  FrameSource frames(*this);
  HBITMAP bit[4];
  for (int k = 0; k < 4; ++k) {
    int size = (k + 1) * 100;
    bit[k] = frames.Next(size, size, [&](BYTE* c) { DrawKVL1Element(c, size, size, 50 * k, 50 * k + 12); });
  }
  HBITMAP loop = frames.Next(300, 300, [&](BYTE* c) {
    for (int m = 0; m < 6; ++m) DrawKVL1Element(c, 300, 300, 25 * m, 25 * m + 12);
  });
  HBITMAP start = frames.Next(300, 300, [&](BYTE* c) { Burst(*this, c, 150.0, 150.0); });
  FillWave(pattern1, start, bit, 100, 100, loop, 300, 300);
}

void MainWindow::CreateKVL2() {
  FrameSource frames(*this);
  HBITMAP bit[4];
  for (int k = 0; k < 4; ++k) {
    int w = (k + 1) * 80;
    int h = (k + 1) * 100;
    bit[k] = frames.Next(w, h, [&](BYTE* c) { DrawKVL2Element(c, w, h, 32 * k + 4, 40 * k + 4); });
  }
  HBITMAP loop = frames.Next(240, 300, [&](BYTE* c) {
    for (int m = 0; m < 6; ++m) DrawKVL2Element(c, 240, 300, 16 * m + 4, 20 * m + 4);
  });
  HBITMAP start = frames.Next(240, 300, [&](BYTE* c) { Burst(*this, c, 120.0, 150.0); });
  FillWave(pattern2, start, bit, 80, 100, loop, 240, 300);
}

void MainWindow::CreateKVL3() {
  FrameSource frames(*this);
  HBITMAP bit1 = frames.Next(40, 40, [&](BYTE* c) { DrawKVL1Element(c, 40, 40, 15, 20); });
  // 70 swarm positions; entry 69 keeps its position but becomes the first empty step.
  for (int i = 0; i < 70; ++i) {
    BitmapAnimation& step = pattern3[i];
    step.bitmap = bit1;
    step.x = static_cast<std::int16_t>(Random() % 80 - 40);
    step.y = static_cast<std::int16_t>(Random() % 80 - 40);
    step.width = 40;
    step.height = 40;
  }
  for (int i = 69; i < 75; ++i) pattern3[i].bitmap = EmptyStep;
  pattern3[74].bitmap = EndOfSequence;
}

void MainWindow::RegisterBitmap(HBITMAP bit) {
  // The program registers 13 frames; a registry that is full keeps the bitmap out
  // of it rather than write past its slots.
  if (BitmapCount >= static_cast<int>(std::size(BitmapInUse))) return;
  BitmapInUse[BitmapCount++] = bit;
}

void MainWindow::DeleteBitmap() {
  for (int i = 0; i < BitmapCount; ++i) DeleteObject(BitmapInUse[i]);
}
