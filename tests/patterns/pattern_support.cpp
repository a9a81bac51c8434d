/*
 * Turns canvases, frame bitmaps and pattern files into plain values that tests can compare. The
 * functions keep no state between calls. ReadFrame returns an empty Frame when the platform can't
 * describe the bitmap, and its pixels must not be probed then. ParseRecords checks only that a
 * record fits into the file, not that its header makes sense.
 */
#include "pattern_support.h"

#include <algorithm>
#include <cstdio>

#include "support/profile.h"

namespace nkvl_test {

Reach ReachOf(const Canvas& canvas) {
  Reach r;
  for (int y = 0; y < DIBH; ++y) {
    for (int x = 0; x < DIBW; ++x) {
      if (!canvas.lit(x, y)) continue;
      ++r.count;
      r.minX = std::min(r.minX, x);
      r.maxX = std::max(r.maxX, x);
      r.minY = std::min(r.minY, y);
      r.maxY = std::max(r.maxY, y);
    }
  }
  return r;
}

Frame ReadFrame(HBITMAP bitmap) {
  Frame f;
  if (GetObject(bitmap, sizeof f.bm, &f.bm) != static_cast<int>(sizeof f.bm)) return f;
  f.bits.resize(static_cast<std::size_t>(f.bm.bmWidthBytes) * f.bm.bmHeight);
  GetBitmapBits(bitmap, static_cast<LONG>(f.bits.size()), f.bits.data());
  return f;
}

std::vector<Record> ParseRecords(const std::string& file) {
  auto u16 = [&](std::size_t at) {
    return static_cast<int>(static_cast<std::int16_t>(static_cast<BYTE>(file[at]) | (static_cast<BYTE>(file[at + 1]) << 8)));
  };
  std::vector<Record> records;
  std::size_t at = 15;
  while (at + 14 <= file.size()) {
    Record r;
    r.offset = at;
    r.width = u16(at + 2);
    r.height = u16(at + 4);
    r.widthBytes = u16(at + 6);
    r.planes = static_cast<BYTE>(file[at + 8]);
    r.bitsPixel = static_cast<BYTE>(file[at + 9]);
    // Negative row bytes or heights count as 0, so such a damaged record is still returned,
    // without pixels, and parsing goes on 14 bytes later. A sound 40 x 40 record takes 14 + 6 x 40
    // = 254 bytes.
    std::size_t n = static_cast<std::size_t>(std::max(0, r.widthBytes)) * std::max(0, r.height);
    if (at + 14 + n > file.size()) break;
    r.pixels = file.substr(at + 14, n);
    records.push_back(r);
    at += 14 + n;
  }
  return records;
}

std::string StoredId() { return std::string("WindowsKVL3101", 15); }

std::string Fnv1a64Hex(const std::string& bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char out[17];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
  return out;
}

std::string ProfilePatternFile() { return ProfileValue(profile::kPatternFileKey); }

}  // namespace nkvl_test
