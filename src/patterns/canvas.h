// Pieces shared by the pattern code (canvas, drawing, sequence builders) and its
// tests.
#pragma once
#include "shell/NKVL.h"

// Bytes of one canvas row and of the whole canvas (1 bit per pixel, no padding).
inline constexpr int kCanvasRowBytes = DIBW / 8;
inline constexpr int kCanvasBytes = kCanvasRowBytes * DIBH;

// The value used for pi in every angle: part of the stored patterns, so it stays.
inline constexpr double kPi = 3.141592;

// Releases a header made by MainWindow::CreateDIB (null is allowed).
void ReleaseDIB(BITMAPINFO* info);
