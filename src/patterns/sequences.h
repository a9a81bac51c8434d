// The frame tables of the three field sequences: what one step holds and the
// markers that end a table or leave a step empty.
#pragma once
#include <cstdint>

#include "platform/win.h"

// One step of a field sequence.
struct BitmapAnimation {
  HBITMAP bitmap;     // frame, or a marker: see EndOfSequence and EmptyStep
  std::int16_t x;     // left edge relative to the click point
  std::int16_t y;     // top edge relative to the click point
  std::int16_t width;
  std::int16_t height;
};

// Frame-table markers: handles are never 0 or 1.
inline HBITMAP const EndOfSequence = nullptr;
inline HBITMAP const EmptyStep = reinterpret_cast<HBITMAP>(std::uintptr_t{1});
