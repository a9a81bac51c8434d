// Pieces of the pattern canvas shared by the canvas code, the sequence builders and
// their tests.
#pragma once
#include "shell/NKVL.h"

// Bytes of one canvas row and of the whole canvas (1 bit per pixel, no padding).
inline constexpr int kCanvasRowBytes = DIBW / 8;
inline constexpr int kCanvasBytes = kCanvasRowBytes * DIBH;

// Releases a header made by MainWindow::CreateDIB (null is allowed).
void ReleaseDIB(BITMAPINFO* info);
