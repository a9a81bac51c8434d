// The dotted drawing primitives: random draws per candidate dot, truncation, and
// the reach of the bands the program draws.
#include <gtest/gtest.h>

#include "pattern_support.h"
#include "platform/core/crt/random.h"

namespace nkvl_test {
namespace {

struct RandsCase {
  const char* name;
  double sx, sy, ex, ey, ratio;
  int draws;                              // one per candidate dot
  std::vector<std::pair<int, int>> dots;  // all of them lit, when listed
  int lit;
};

// Candidates lie one unit apart from the start point, as long as the distance is below the length:
// 4.5 gives 0 to 4, five in all. Each costs one draw even at density 0 or above 1, so the density
// never shifts the numbers that later drawing gets. Coordinates lose their fraction: y = 7.999 and
// 8.999 light rows 7 and 8.
TEST(Rands, DrawsOncePerCandidateAndTruncates) {
  const RandsCase cases[] = {
      {"zero length", 20.0, 20.0, 20.0, 20.0, 1.0, 0, {}, 0},
      {"density 0", 10.0, 5.0, 20.0, 5.0, 0.0, 10, {}, 0},
      {"negative density", 10.0, 5.0, 20.0, 5.0, -3.0, 10, {}, 0},
      {"solid, end point excluded", 10.0, 5.0, 14.0, 5.0, 1.0, 4, {{10, 5}, {11, 5}, {12, 5}, {13, 5}}, 4},
      {"density above 1", 10.0, 5.0, 14.0, 5.0, 7.5, 4, {{10, 5}, {11, 5}, {12, 5}, {13, 5}}, 4},
      {"truncated, never rounded", 12.999, 7.999, 12.999, 9.5, 1.0, 2, {{12, 7}, {12, 8}}, 2},
      {"length 4.5: five candidates", 0.0, 0.0, 0.0, 4.5, 1.0, 5, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}, 5},
  };
  Harness w;
  for (const RandsCase& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas;
    platform::SeedRandom(1);
    int set = w.Rands(canvas.data(), c.sx, c.sy, c.ex, c.ey, c.ratio);
    EXPECT_EQ(platform::RandomDrawCount(), static_cast<unsigned long long>(c.draws));
    EXPECT_EQ(set, c.lit);
    EXPECT_EQ(ReachOf(canvas).count, c.lit);
    for (auto [x, y] : c.dots) EXPECT_TRUE(canvas.lit(x, y)) << x << "," << y;
  }
}

TEST(Rands, HalfDensitySetsTheDotsWhoseDrawIsBelowIt) {
  Harness w;
  Canvas canvas;
  platform::SeedRandom(1);
  std::vector<int> expected;
  // Replays the draws by hand: candidate t is lit when its number modulo 100 is below 50. The
  // second seeding gives Rands the same sequence, so the positions must match, not just the count.
  for (int t = 0; t < 200; ++t)
    if (Random() % 100 < 50) expected.push_back(t);
  platform::SeedRandom(1);
  EXPECT_EQ(w.Rands(canvas.data(), 0.0, 3.0, 200.0, 3.0, 0.5), static_cast<int>(expected.size()));
  std::vector<int> lit;
  for (int x = 0; x < 200; ++x)
    if (canvas.lit(x, 3)) lit.push_back(x);
  EXPECT_EQ(lit, expected);
}

TEST(DrawKVL1Element, EmptyBandsDrawNothing) {
  Harness w;
  // The end radius is excluded, so equal or reversed bounds hold no ring, and {0, 1} holds only
  // ring 0, which has no extent. No numbers may be drawn either, or all later dots would change.
  for (auto [rst, ren] : {std::pair{20, 20}, {20, 10}, {0, 1}}) {
    Canvas canvas;
    platform::SeedRandom(1);
    w.DrawKVL1Element(canvas.data(), 100, 100, rst, ren);
    EXPECT_EQ(ReachOf(canvas).count, 0) << rst << ".." << ren;
    EXPECT_EQ(platform::RandomDrawCount(), 0u) << rst << ".." << ren;
  }
}

struct ReachCase {
  const char* name;
  void (*draw)(MainWindow&, BYTE*);
  int minX, maxX, minY, maxY;
};

// Truncation makes the extents uneven around the centre. For the mini frame the outermost radius
// is 19 about (20, 20), and 19 x cos 30° = 16.45, so columns 3.55 to 36.45 become 3 and 36.
TEST(FieldBands, ReachTheirDocumentedExtent) {
  const ReachCase cases[] = {
      {"mini 40x40, radius 15-19", [](MainWindow& w, BYTE* c) { w.DrawKVL1Element(c, 40, 40, 15, 20); }, 3, 36, 1, 39},
      {"hexagon 400x400", [](MainWindow& w, BYTE* c) { w.DrawKVL1Element(c, 400, 400, 150, 162); }, 60, 339, 39, 361},
      {"octagon 320x400", [](MainWindow& w, BYTE* c) { w.DrawKVL2Element(c, 320, 400, 100, 124); }, 40, 279, 56, 343},
  };
  Harness w;
  for (const ReachCase& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas;
    platform::SeedRandom(1);
    c.draw(w, canvas.data());
    Reach r = ReachOf(canvas);
    EXPECT_EQ(r.minX, c.minX);
    EXPECT_EQ(r.maxX, c.maxX);
    EXPECT_EQ(r.minY, c.minY);
    EXPECT_EQ(r.maxY, c.maxY);
  }
}

TEST(DrawKVL2Element, OutermostRingTopSideIsSolid) {
  Harness w;
  Canvas canvas;
  // Start and end are equal here, yet this element still draws a ring outside the band. A solid
  // ring lights its dots whatever the numbers are, so no seed is needed.
  w.DrawKVL2Element(canvas.data(), 80, 100, 4, 4);
  // The solid ring 14 has its top side on row 64 + 9.8, columns 33.2 to 46.8.
  EXPECT_EQ(ReachOf(canvas).maxY, 73);
  for (int x = 33; x <= 46; ++x) EXPECT_TRUE(canvas.lit(x, 73)) << x;
}

}  // namespace
}  // namespace nkvl_test
