// The reset between tests: what one test leaves in the layer is gone for the next.
#include <gtest/gtest.h>

#include "platform/core/crt/random.h"
#include "platform/core/process_state.h"
#include "platform/core/user/message_queue.h"
#include "platform/core/user/window_registry.h"
#include "platform/crt.h"
#include "platform/win.h"

TEST(ProcessState, AResetLeavesNoClassWindowMessageCursorOrDrawBehind) {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "LeftBehind";
  ASSERT_NE(RegisterClass(&wc), 0);
  const HWND hWnd = CreateWindowEx(0, "LeftBehind", "", WS_POPUP | WS_SYSMENU, 0, 0, 10, 10, nullptr, nullptr,
                                   nullptr, nullptr);
  ASSERT_NE(hWnd, nullptr);
  PostMessage(hWnd, WM_USER, 0, 0);
  PostQuitMessage(3);
  const HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
  SetCursor(wait);
  platform::SeedRandom(1);
  const int first = Random();

  platform::ResetProcessState();

  EXPECT_EQ(platform::FindWindowRecord(hWnd), nullptr);
  EXPECT_TRUE(platform::AllWindows().empty());
  MSG msg;
  EXPECT_FALSE(platform::TakeMessage(&msg));  // neither the posted message nor the quit
  EXPECT_NE(RegisterClass(&wc), 0);           // the class name is free again
  EXPECT_EQ(SetCursor(wait), LoadCursor(nullptr, IDC_ARROW));
  EXPECT_EQ(platform::RandomDrawCount(), 0u);
  EXPECT_EQ(Random(), first);
}
