// One playback of a field sequence, in its parts: PlayBitmapAnimation runs it from
// the first step to the end marker with a wait after each, and the benchmarks run
// its steps, so that they measure the program's own drawing.
#pragma once
#include <cstddef>
#include <span>

#include "patterns/sequences.h"
#include "platform/win.h"

class MainWindow;

class FieldPlayback {
 public:
  // Plays table anipattern (0 to 2 only) of the lock window at (x, y) in its slot's
  // colour, through dc, the lock window's DC, which the playback releases. Saves
  // the screen under the sequence's bounding box.
  FieldPlayback(MainWindow& window, HDC dc, int anipattern, int x, int y);
  // Puts the drawing objects back, releases them and the window's DC.
  ~FieldPlayback();
  FieldPlayback(const FieldPlayback&) = delete;
  FieldPlayback& operator=(const FieldPlayback&) = delete;

  // The steps: the entries up to the end marker, empty steps included.
  std::size_t Steps() const { return seq_.size(); }
  // Step i: the saved box put back, then the entries i to i + delay - 1 drawn over
  // it, up to the end marker. Nothing is pushed to the screen: the wait after the
  // step does that.
  void Step(std::size_t i, int delay);

 private:
  HWND hWnd_;
  HDC dc_;
  std::span<const BitmapAnimation> seq_;
  int x_, y_;
  COLORREF fcolor_;
  HPALETTE oldPalette_ = nullptr;
  HDC memdc_ = nullptr;
  HDC bitdc_ = nullptr;
  int bsx_ = 0, bsy_ = 0, bwidth_ = 0, bheight_ = 0;
  HBITMAP save_ = nullptr;
  HGDIOBJ bitdcOwn_ = nullptr;
  HGDIOBJ memdcOwn_ = nullptr;
};
