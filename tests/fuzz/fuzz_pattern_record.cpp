// The pattern file's record reader on any bytes: no crash, and every record it
// takes is a well-formed monochrome frame no larger than the canvas.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "fuzz_check.h"
#include "patterns/canvas.h"
#include "patterns/pattern_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;  // fmemopen refuses an empty buffer
  std::vector<std::uint8_t> copy(data, data + size);
  std::unique_ptr<FILE, int (*)(FILE*)> in(fmemopen(copy.data(), copy.size(), "rb"), &std::fclose);
  FUZZ_CHECK(in != nullptr);
  std::vector<BYTE> bits(kMaxRecordPixelBytes);
  // A pattern file holds 13 records; a reader that never stops would show here.
  for (int record = 0; record < 64; ++record) {
    BITMAP bm{};
    if (!ReadPatternRecord(in.get(), &bm, bits.data())) return 0;
    FUZZ_CHECK(bm.bmPlanes == 1 && bm.bmBitsPixel == 1);
    FUZZ_CHECK(bm.bmWidth > 0 && bm.bmWidth <= DIBW && bm.bmHeight > 0 && bm.bmHeight <= DIBH);
    FUZZ_CHECK(bm.bmWidthBytes == (bm.bmWidth + 15) / 16 * 2);
  }
  FUZZ_CHECK(!"more records than the input can hold");
  return 0;
}
