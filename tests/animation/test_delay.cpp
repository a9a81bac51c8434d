// The wait between animation steps.
#include <gtest/gtest.h>

#include "animation/delay.h"
#include "platform/headless/headless_backend.h"
#include "platform/win.h"
#include "support/test_window.h"

namespace {

TEST(DelayTest, ZeroReturnsWithoutWaiting) {
  auto& backend = platform::headless::Instance();
  const int flushes = backend.flushes;
  Delay(0);
  EXPECT_EQ(backend.flushes, flushes);  // it never slept
}

// A step drawn and not yet released (the DC still held) is on the screen before
// the wait begins.
TEST(DelayTest, WaitsAtLeastTheTimeOnTheTickCountAndPushesTheDrawnStepFirst) {
  auto& backend = platform::headless::Instance();
  const HWND hWnd = nkvl_test::MakeTestWindow(40, 40);
  ASSERT_NE(hWnd, nullptr);
  ShowWindow(hWnd, SW_SHOWNORMAL);
  const HDC dc = GetDC(hWnd);
  const HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
  const RECT box{5, 5, 15, 15};
  FillRect(dc, &box, brush);
  const int presents = backend.presents, flushes = backend.flushes;
  const DWORD start = GetTickCount();
  Delay(20);
  EXPECT_GE(GetTickCount() - start, 20u);
  EXPECT_EQ(backend.presents, presents + 1);
  EXPECT_GT(backend.flushes, flushes);
  ReleaseDC(hWnd, dc);
  DeleteObject(brush);
}

TEST(DelayTest, RemainingTimeAcrossTheWrapOfTheTickCount) {
  struct Case {
    DWORD st, now;
    unsigned msec;
    DWORD left;
  };
  const Case cases[] = {
      {100, 100, 20, 20},                // just begun
      {100, 119, 20, 1},                 // one to go
      {100, 120, 20, 0},                 // deadline reached
      {100, 5000, 20, 0},                // long past
      {0xFFFFFFF0u, 0xFFFFFFF0u, 0x20, 0},  // the deadline wraps: no wait at all
      {0xFFFFFFF0u, 0xFFFFFFF5u, 10, 5},    // close to the wrap, not across it
      {0xFFFFFFF0u, 3, 10, 0},              // the tick count wrapped meanwhile: past
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.st << " " << c.now << " " << c.msec);
    EXPECT_EQ(DelayRemaining(c.st, c.now, c.msec), c.left);
  }
}

}  // namespace
