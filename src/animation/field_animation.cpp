// Field animation playback: one frame sequence played at a point of the lock window.
#include "animation/field_animation.h"

#include <algorithm>
#include <climits>

#include "animation/delay.h"
#include "palette/APPALDLG.h"
#include "shell/NKVL.h"

namespace {

// The whole sequence's extent relative to the play point.
struct Box {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

bool IsFrame(const BitmapAnimation& e) { return e.bitmap != EndOfSequence && e.bitmap != EmptyStep; }

// The entries of a table up to its end marker, or the whole table when it has none.
std::span<const BitmapAnimation> Sequence(std::span<const BitmapAnimation> table) {
  const auto end = std::find_if(table.begin(), table.end(),
                                [](const BitmapAnimation& e) { return e.bitmap == EndOfSequence; });
  return table.first(static_cast<std::size_t>(end - table.begin()));
}

// Smallest x and y, largest x + width and y + height over the frames; empty steps
// take no room. A sequence without frames has an empty box.
Box BoundingBox(std::span<const BitmapAnimation> seq) {
  int sx = INT_MAX, sy = INT_MAX, ex = INT_MIN, ey = INT_MIN;
  for (const BitmapAnimation& e : seq) {
    if (!IsFrame(e)) continue;
    sx = std::min<int>(sx, e.x);
    sy = std::min<int>(sy, e.y);
    ex = std::max(ex, e.x + e.width);
    ey = std::max(ey, e.y + e.height);
  }
  if (sx == INT_MAX) return Box{};
  return Box{sx, sy, ex - sx, ey - sy};
}

// The frame table of pattern type 0, 1 or 2.
std::span<const BitmapAnimation> Table(const MainWindow& window, int anipattern) {
  switch (anipattern) {
    case 0: return window.pattern1;
    case 1: return window.pattern2;
    default: return window.pattern3;
  }
}

}  // namespace

FieldPlayback::FieldPlayback(MainWindow& window, HDC dc, int anipattern, int x, int y)
    : hWnd_(window.hWnd),
      dc_(dc),
      x_(x),
      y_(y),
      // The lock window allows for a missing palette object: the default colour then.
      fcolor_(window.appPalette ? window.appPalette->GetRGB(anipattern) : PALETTERGB(KVLCR, KVLCG, KVLCB)) {
  // Only selected here: realizing the palette is the lock window's business.
  if (HPALETTE pal = window.appPalette ? window.appPalette->Palette() : nullptr)
    oldPalette_ = SelectPalette(dc_, pal, FALSE);

  memdc_ = CreateCompatibleDC(dc_);
  bitdc_ = CreateCompatibleDC(dc_);

  seq_ = Sequence(Table(window, anipattern));
  const Box box = BoundingBox(seq_);
  bsx_ = x + box.left;
  bsy_ = y + box.top;
  bwidth_ = box.width;
  bheight_ = box.height;

  // A bitmap may be selected into one DC only: pass the save bitmap through bitdc
  // first to learn bitdc's own bitmap, then keep it in memdc for the whole playback.
  save_ = CreateCompatibleBitmap(dc_, bwidth_, bheight_);
  if (save_) {
    bitdcOwn_ = SelectObject(bitdc_, save_);
    SelectObject(bitdc_, bitdcOwn_);
    memdcOwn_ = SelectObject(memdc_, save_);
  }
  BitBlt(memdc_, 0, 0, bwidth_, bheight_, dc_, bsx_, bsy_, SRCCOPY);
}

void FieldPlayback::Step(std::size_t i, int delay) {
  BitBlt(dc_, bsx_, bsy_, bwidth_, bheight_, memdc_, 0, 0, SRCCOPY);
  // Entries i to i + delay - 1 of the sequence; a later frame lies over an earlier one.
  const std::size_t last = std::min(seq_.size(), i + static_cast<std::size_t>(std::max(delay, 0)));
  for (std::size_t j = i; j < last; ++j) {
    const BitmapAnimation& e = seq_[j];
    if (!IsFrame(e)) continue;
    // A monochrome source takes the text colour for clear bits and the background
    // colour for set bits: AND clears the lit pixels, OR paints them in fcolor.
    SetBkColor(dc_, RGB(0, 0, 0));
    SetTextColor(dc_, RGB(255, 255, 255));
    HGDIOBJ prev = SelectObject(bitdc_, e.bitmap);
    if (!bitdcOwn_) bitdcOwn_ = prev;
    BitBlt(dc_, x_ + e.x, y_ + e.y, e.width, e.height, bitdc_, 0, 0, SRCAND);
    SetTextColor(dc_, RGB(0, 0, 0));
    SetBkColor(dc_, fcolor_);
    BitBlt(dc_, x_ + e.x, y_ + e.y, e.width, e.height, bitdc_, 0, 0, SRCPAINT);
  }
}

FieldPlayback::~FieldPlayback() {
  if (oldPalette_) SelectPalette(dc_, oldPalette_, FALSE);
  if (memdcOwn_) SelectObject(memdc_, memdcOwn_);
  if (bitdcOwn_) SelectObject(bitdc_, bitdcOwn_);
  if (save_) DeleteObject(save_);
  ReleaseDC(hWnd_, dc_);
  DeleteDC(memdc_);
  DeleteDC(bitdc_);
}

void MainWindow::PlayBitmapAnimation(int x, int y, int anipattern, int wait, int delay) {
  HDC dc = GetDC(hWnd);
  if (anipattern < 0 || anipattern > 2) {
    ReleaseDC(hWnd, dc);
    return;
  }
  {
    FieldPlayback playback(*this, dc, anipattern, x, y);
    for (std::size_t i = 0; i < playback.Steps(); ++i) {
      playback.Step(i, delay);
      Delay(static_cast<unsigned>(wait));
    }
  }
  // Through a transparent lock window the live desktop must show again.
  if (StartOption & kTransparent) InvalidateRect(nullptr, nullptr, FALSE);
}
