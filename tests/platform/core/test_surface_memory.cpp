// Surface memory of the heap: taken a page at a time as it is written, and given
// back where a drawn box is all zero again, never where a pixel is still lit.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "platform/core/backend.h"

namespace {

std::size_t ResidentPages(const void* start, std::size_t bytes) {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> in((bytes + page - 1) / page);
  if (mincore(const_cast<void*>(start), bytes, in.data()) != 0) return ~std::size_t{0};
  std::size_t n = 0;
  for (unsigned char c : in) n += c & 1;
  return n;
}

TEST(SurfaceMemory, ABoxBlackAgainGivesItsPagesBackAndALitPixelKeepsItsOwn) {
  constexpr std::size_t kWidth = 2048, kHeight = 1024, kBytes = kWidth * kHeight * 4;
  const auto memory = platform::HeapSurfaceMemory(kWidth * kHeight);
  ASSERT_NE(memory, nullptr);
  std::uint32_t* words = memory->words();
  EXPECT_EQ(ResidentPages(words, kBytes), 0u) << "pages taken before anything was drawn";

  // A wave's box drawn (400 x 200 at 100, 100), then black again but for one pixel;
  // another drawing below it stays as it is.
  const auto at = [&](std::size_t x, std::size_t y) -> std::uint32_t& { return words[y * kWidth + x]; };
  for (std::size_t y = 100; y < 300; ++y)
    for (std::size_t x = 100; x < 500; ++x) at(x, y) = 0xFF8000u;
  at(10, 600) = 0x123456u;
  const std::size_t drawn = ResidentPages(words, kBytes);
  EXPECT_GE(drawn, 200u);
  EXPECT_LT(drawn, 420u) << "more than the box's pages";
  for (std::size_t y = 100; y < 300; ++y)
    for (std::size_t x = 100; x < 500; ++x) at(x, y) = 0;
  at(300, 200) = 0x00FF00u;

  memory->releaseZeroPages(100 * kWidth + 100, 400, 200, kWidth);
  EXPECT_EQ(ResidentPages(words, kBytes), 2u) << "the lit pixel's page and the drawing below";
  EXPECT_EQ(at(300, 200), 0x00FF00u);
  EXPECT_EQ(at(10, 600), 0x123456u);
  std::size_t lit = 0;
  for (std::size_t i = 0; i < kWidth * kHeight; ++i) lit += words[i] != 0;
  EXPECT_EQ(lit, 2u);
}

}  // namespace
