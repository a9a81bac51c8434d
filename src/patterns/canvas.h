// The pattern canvas: its geometry and byte layout, shared by the pattern code
// (canvas, drawing, sequence builders, pattern file) and its tests.
#pragma once
#include "platform/win.h"

// Pattern canvas geometry.
inline constexpr int DIBW = 416;
inline constexpr int DIBH = 400;

// The bit of each of a byte's eight pixels, the leftmost in the top bit.
extern const unsigned char DIBOrder[8];

// Bytes of one canvas row and of the whole canvas (1 bit per pixel, no padding).
inline constexpr int kCanvasRowBytes = DIBW / 8;
inline constexpr int kCanvasBytes = kCanvasRowBytes * DIBH;

// The value used for pi in every angle: part of the stored patterns, so it stays.
inline constexpr double kPi = 3.141592;

// Releases a header made by MainWindow::CreateDIB (null is allowed).
void ReleaseDIB(BITMAPINFO* info);
