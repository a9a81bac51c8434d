// A start locked without a password says on stderr that Return alone unlocks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "lock_window.h"
#include "platform/core/lock/start_notice.h"
#include "platform/headless/headless_backend.h"
#include "platform/win.h"

namespace {

// Drives a lock window on the headless back end through a table of cases, restoring it either
// directly or from inside its own window procedure. Each case captures stderr over two rounds of
// restore and minimize, then compares the whole text, so a repeated notice fails as surely as a
// missing one.
constexpr UINT kRestoreFromHandler = WM_USER + 1;

LRESULT CALLBACK LockProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kRestoreFromHandler) {  // the lock from the icon's menu
    ShowWindow(hWnd, SW_RESTORE);
    return 0;
  }
  return DefWindowProc(hWnd, msg, wParam, lParam);
}

HWND MakeLock() { return MakeLockWindow("NkvlNoPasswordTest", LockProc); }

TEST(LockWithoutPassword, OnlyAStartLockedWithoutAPasswordSaysSoOnce) {
  const std::string english =
      "No password is set, so Return alone unlocks the screen. Set one from the icon's menu (change the password, "
      "then save it) or as DefaultPassword in win.ini.\n";
  const struct {
    const char* name;
    const char* password;
    bool fromHandler;
    std::string said;
  } cases[] = {
      {"started locked, no password", "", false, english},
      {"started locked, a password", "kvl", false, ""},
      {"locked from the menu, no password", "", true, ""},
  };
  const char* was = std::getenv("LC_ALL");
  // Copied because setenv may invalidate the pointer from getenv; afterwards was only tells set
  // from unset.
  const std::string before = was ? was : "";
  setenv("LC_ALL", "C", 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ResetLockPassword();
    // A refused lock would print its own reason into the captured text.
    platform::headless::Instance().lockFailure = platform::LockFailure::None;
    HWND h = MakeLock();
    ASSERT_NE(h, nullptr);
    SetLockPassword(c.password);
    testing::internal::CaptureStderr();
    // Locked, unlocked and locked again: the notice comes at most once a run.
    for (int lock = 0; lock < 2; ++lock) {
      if (c.fromHandler) {
        PostMessage(h, kRestoreFromHandler, 0, 0);
        // WM_QUIT comes after messages already posted, so the loop dispatches the restore first
        // and then ends.
        PostQuitMessage(0);
        for (MSG m; GetMessage(&m, nullptr, 0, 0);) DispatchMessage(&m);
      } else {
        ShowWindow(h, SW_RESTORE);
      }
      ShowWindow(h, SW_SHOWMINIMIZED);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
    DestroyWindow(h);
  }
  if (was) {
    setenv("LC_ALL", before.c_str(), 1);
  } else {
    // An empty LC_ALL is not the same as none, so an unset one is removed again.
    unsetenv("LC_ALL");
  }
  platform::ResetLockPassword();
}

}  // namespace
