// Shared pieces of the pattern tests: the bare lock window whose members are called
// directly, and readers for canvases, frame bitmaps and pattern files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "patterns/canvas.h"
#include "patterns/pattern_file.h"
#include "shell/NKVL.h"
#include "common/profile_keys.h"
#include "support/lock_harness.h"

namespace nkvl_test {

// A zeroed canvas.
struct Canvas {
  std::vector<BYTE> bytes = std::vector<BYTE>(kCanvasBytes, 0);
  BYTE* data() { return bytes.data(); }
  bool lit(int x, int y) const { return (bytes[kCanvasRowBytes * y + x / 8] & DIBOrder[x % 8]) != 0; }
};

// The bounding box of the lit pixels (empty: count 0).
struct Reach {
  int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
  int count = 0;
};
Reach ReachOf(const Canvas& canvas);

// A frame bitmap read back through the platform.
struct Frame {
  BITMAP bm{};
  std::vector<BYTE> bits;
  bool lit(int x, int y) const { return (bits[bm.bmWidthBytes * y + x / 8] & DIBOrder[x % 8]) != 0; }
};
Frame ReadFrame(HBITMAP bitmap);

// One record of a pattern file, as stored.
struct Record {
  std::size_t offset = 0;
  int width = 0, height = 0, widthBytes = 0, planes = 0, bitsPixel = 0;
  std::string pixels;
};
// The records behind the identification; stops at the first one cut short.
std::vector<Record> ParseRecords(const std::string& file);

// The identification string as stored: "WindowsKVL3101" and its NUL.
std::string StoredId();
std::string Fnv1a64Hex(const std::string& bytes);

// The profile entry that names the pattern file.
std::string ProfilePatternFile();

}  // namespace nkvl_test
