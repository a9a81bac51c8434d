// The three frame tables and the bitmap registry after a start that computes
// every frame.
#include <gtest/gtest.h>

#include <set>

#include "pattern_support.h"
#include "platform/core/crt/random.h"
#include "support/field.h"

namespace nkvl_test {
namespace {

// Registration order: hexagon bit[0..3], loop, start; octagon the same; mini.
struct FrameSize {
  int w, h;
};
constexpr FrameSize kFrames[13] = {{100, 100}, {200, 200}, {300, 300}, {400, 400}, {300, 300},
                                   {300, 300}, {80, 100},  {160, 200}, {240, 300}, {320, 400},
                                   {240, 300}, {240, 300}, {40, 40}};

// Random numbers drawn by the 13 frames before the mini offsets.
constexpr unsigned long long kFrameDraws = 140616;

// Frames: bit[0..3], loop, start; bit[k] is (k + 1) growW x (k + 1) growH. The
// last step is empty, then the end marker.
void ExpectWave(const BitmapAnimation (&table)[30], const HBITMAP* frames, int growW, int growH, int loopW,
                int loopH) {
  auto expect = [](const BitmapAnimation& e, HBITMAP b, int w, int h) {
    EXPECT_EQ(e.bitmap, b);
    EXPECT_EQ(e.x, -w / 2);
    EXPECT_EQ(e.y, -h / 2);
    EXPECT_EQ(e.width, w);
    EXPECT_EQ(e.height, h);
  };
  expect(table[0], frames[5], loopW, loopH);
  for (int k = 0; k < 4; ++k) expect(table[k + 1], frames[k], growW * (k + 1), growH * (k + 1));
  const int end = kSteps[0];
  for (int i = 5; i < 30; ++i)
    if (i != end - 1 && i != end) expect(table[i], frames[4], loopW, loopH);
  EXPECT_EQ(table[end - 1].bitmap, EmptyStep);
  EXPECT_EQ(table[end].bitmap, EndOfSequence);
}

TEST(Sequences, TablesAndRegistryAfterComputingEveryFrame) {
  platform::SeedRandom(1);
  Harness w;
  w.BuildPatterns();
  EXPECT_EQ(platform::RandomDrawCount(), kFrameDraws + 140);

  ASSERT_EQ(w.BitmapCount, 13);
  std::set<HBITMAP> distinct(w.BitmapInUse, w.BitmapInUse + 13);
  EXPECT_EQ(distinct.size(), 13u);
  for (int i = 0; i < 13; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NE(w.BitmapInUse[i], EndOfSequence);
    EXPECT_NE(w.BitmapInUse[i], EmptyStep);
    Frame f = ReadFrame(w.BitmapInUse[i]);
    EXPECT_EQ(f.bm.bmWidth, kFrames[i].w);
    EXPECT_EQ(f.bm.bmHeight, kFrames[i].h);
    EXPECT_EQ(f.bm.bmPlanes, 1);
    EXPECT_EQ(f.bm.bmBitsPixel, 1);
  }

  {
    SCOPED_TRACE("hexagon");
    ExpectWave(w.pattern1, w.BitmapInUse, 100, 100, 300, 300);
  }
  {
    SCOPED_TRACE("octagon");
    ExpectWave(w.pattern2, w.BitmapInUse + 6, 80, 100, 240, 300);
  }

  // The swarm offsets follow the frames' draws, x before y; entry 69 keeps its
  // offset and size although it is an empty step.
  platform::SeedRandom(1);
  for (unsigned long long i = 0; i < kFrameDraws; ++i) Random();
  for (int i = 0; i < 70; ++i) {
    SCOPED_TRACE(i);
    int x = Random() % 80 - 40;
    int y = Random() % 80 - 40;
    EXPECT_EQ(w.pattern3[i].x, x);
    EXPECT_EQ(w.pattern3[i].y, y);
    EXPECT_EQ(w.pattern3[i].width, 40);
    EXPECT_EQ(w.pattern3[i].height, 40);
    EXPECT_EQ(w.pattern3[i].bitmap, i < 69 ? w.BitmapInUse[12] : EmptyStep);
  }
  for (int i = 70; i < kSteps[2]; ++i) EXPECT_EQ(w.pattern3[i].bitmap, EmptyStep);
  EXPECT_EQ(w.pattern3[kSteps[2]].bitmap, EndOfSequence);
}

TEST(Sequences, FirstFrameIsTheFlippedCanvasOfItsBand) {
  platform::SeedRandom(1);
  Harness w;
  w.BuildPatterns();
  platform::SeedRandom(1);
  Canvas canvas;
  w.DrawKVL1Element(canvas.data(), 100, 100, 0, 12);
  Frame f = ReadFrame(w.BitmapInUse[0]);
  ASSERT_EQ(f.bm.bmWidth, 100);
  int lit = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) {
      ASSERT_EQ(f.lit(x, y), canvas.lit(x, 99 - y)) << x << "," << y;
      lit += f.lit(x, y);
    }
  EXPECT_GT(lit, 0);
}

TEST(Sequences, DeleteBitmapReleasesEveryRegisteredFrame) {
  Harness w;
  w.BuildPatterns();
  ASSERT_EQ(w.BitmapCount, 13);
  w.DeleteBitmap();
  EXPECT_EQ(w.BitmapCount, 13);
  BITMAP bm;
  for (int i = 0; i < 13; ++i) EXPECT_EQ(GetObject(w.BitmapInUse[i], sizeof bm, &bm), 0) << i;
  w.BitmapCount = 0;  // already released
}

TEST(Sequences, FullRegistryKeepsFurtherBitmapsOut) {
  Harness w;
  std::vector<HBITMAP> made;
  for (int i = 0; i < 31; ++i) {
    made.push_back(CreateBitmap(8, 8, 1, 1, nullptr));
    w.RegisterBitmap(made.back());
  }
  EXPECT_EQ(w.BitmapCount, 30);
  EXPECT_EQ(w.BitmapInUse[29], made[29]);
  DeleteObject(made[30]);
}

}  // namespace
}  // namespace nkvl_test
