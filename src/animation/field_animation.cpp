// Field animation playback: one frame sequence played at a point of the lock window.
#include <algorithm>
#include <climits>
#include <span>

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

}  // namespace

void MainWindow::PlayBitmapAnimation(int x, int y, int anipattern, int wait, int delay) {
  HDC dc = GetDC(hWnd);
  std::span<const BitmapAnimation> table;
  switch (anipattern) {
    case 0: table = pattern1; break;
    case 1: table = pattern2; break;
    case 2: table = pattern3; break;
    default: ReleaseDC(hWnd, dc); return;
  }
  // The lock window allows for a missing palette object: the default colour then.
  const COLORREF fcolor = appPalette ? appPalette->GetRGB(anipattern) : PALETTERGB(KVLCR, KVLCG, KVLCB);
  // Only selected here: realizing the palette is the lock window's business.
  HPALETTE oldPalette = nullptr;
  if (HPALETTE pal = appPalette ? appPalette->Palette() : nullptr) oldPalette = SelectPalette(dc, pal, FALSE);

  HDC memdc = CreateCompatibleDC(dc);
  HDC bitdc = CreateCompatibleDC(dc);

  const std::span<const BitmapAnimation> seq = Sequence(table);
  const Box box = BoundingBox(seq);
  const int bsx = x + box.left, bsy = y + box.top;

  // A bitmap may be selected into one DC only: pass the save bitmap through bitdc
  // first to learn bitdc's own bitmap, then keep it in memdc for the whole call.
  HBITMAP save = CreateCompatibleBitmap(dc, box.width, box.height);
  HGDIOBJ bitdcOwn = nullptr;
  HGDIOBJ memdcOwn = nullptr;
  if (save) {
    bitdcOwn = SelectObject(bitdc, save);
    SelectObject(bitdc, bitdcOwn);
    memdcOwn = SelectObject(memdc, save);
  }
  BitBlt(memdc, 0, 0, box.width, box.height, dc, bsx, bsy, SRCCOPY);

  for (std::size_t i = 0; i < seq.size(); ++i) {
    BitBlt(dc, bsx, bsy, box.width, box.height, memdc, 0, 0, SRCCOPY);
    // Entries i to i + delay - 1 of the sequence; a later frame lies over an earlier one.
    const std::size_t last = std::min(seq.size(), i + static_cast<std::size_t>(std::max(delay, 0)));
    for (std::size_t j = i; j < last; ++j) {
      const BitmapAnimation& e = seq[j];
      if (!IsFrame(e)) continue;
      // A monochrome source takes the text colour for clear bits and the background
      // colour for set bits: AND clears the lit pixels, OR paints them in fcolor.
      SetBkColor(dc, RGB(0, 0, 0));
      SetTextColor(dc, RGB(255, 255, 255));
      HGDIOBJ prev = SelectObject(bitdc, e.bitmap);
      if (!bitdcOwn) bitdcOwn = prev;
      BitBlt(dc, x + e.x, y + e.y, e.width, e.height, bitdc, 0, 0, SRCAND);
      SetTextColor(dc, RGB(0, 0, 0));
      SetBkColor(dc, fcolor);
      BitBlt(dc, x + e.x, y + e.y, e.width, e.height, bitdc, 0, 0, SRCPAINT);
    }
    Delay(static_cast<unsigned>(wait));
  }

  if (oldPalette) SelectPalette(dc, oldPalette, FALSE);
  if (memdcOwn) SelectObject(memdc, memdcOwn);
  if (bitdcOwn) SelectObject(bitdc, bitdcOwn);
  if (save) DeleteObject(save);
  ReleaseDC(hWnd, dc);
  DeleteDC(memdc);
  DeleteDC(bitdc);

  // Through a transparent lock window the live desktop must show again.
  if (StartOption & kTransparent) InvalidateRect(nullptr, nullptr, FALSE);
}
