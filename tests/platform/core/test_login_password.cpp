// What the lock window gets with --login-password: its own rule for its own
// password untouched, Return alone never an unlock, the login password turned
// into what the window unlocks on, PAM's messages shown until the next key, and
// nothing left of an attempt once the lock has gone. The helper is a script that
// accepts "l0gin" and, on "hold", waits until the test lets it go.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <string>

#include "platform/core/events.h"
#include "platform/core/lock/login_password.h"
#include "platform/core/lock/policy.h"
#include "platform/headless/headless_backend.h"
#include "platform/win.h"
#include "support/scripted_login.h"

namespace {

using platform::headless::Instance;

class LoginPasswordTest : public nkvl_test::ScriptedLoginTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(::mkfifo(dir.file("go").c_str(), 0600), 0);
    UseHelper("t=$(cat)\n"
              "[ \"$t\" = hold ] && read go <'" + dir.file("go") + "'\n"
              "[ \"$t\" = chatty ] && printf 'e\\000\\004No!!'\n"
              "[ \"$t\" = l0gin ] && printf 'r\\000\\0011' || printf 'r\\000\\0010'\n");
  }
  // What the window got so far (its WM_CHAR bytes).
  std::string Posted() {
    PostQuitMessage(0);
    std::string out;
    MSG m;
    while (GetMessage(&m, nullptr, 0, 0))
      if (m.hwnd == lock && m.message == WM_CHAR) out += static_cast<char>(m.wParam);
    return out;
  }
  // Runs the checks under way to their end, as the back end reports the helper.
  void Settle() {
    while (!Instance().watched.empty()) {
      pollfd p{*Instance().watched.begin(), POLLIN, 0};
      ASSERT_EQ(::poll(&p, 1, 30000), 1) << "the helper said nothing";
      platform::events::DescriptorReadable(p.fd);
    }
  }
  void Release() {
    const int fd = ::open(dir.file("go").c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "\n", 1), 1);
    ::close(fd);
  }
};

TEST_F(LoginPasswordTest, TheWindowGetsWhatItsOwnRuleUnlocksOnAndNeverAReturnAlone) {
  const struct {
    const char* name;
    const char* password;  // the program's
    const char* typed;
    const char* posted;  // what the window gets, in order
  } cases[] = {
      {"no program password: Return alone", "", "\r", ""},
      {"no program password: a wrong text", "", "bad\r", ""},
      {"no program password: the login password", "", "l0gin\r", "\r"},
      {"Backspace takes a character back", "", "l0giX\bn\r", "\r"},
      {"Escape starts again", "", "xx\x1bl0gin\r", "\r"},
      {"the program's password", "kvl", "kvl\r", "kvl\r"},
      {"the program's password after other text", "kvl", "abkvl\r", "abkvl\r"},
      {"a wrong text with a program password", "kvl", "bad\r", "bad\r"},
      {"Return alone with a program password", "kvl", "\r", "\r"},
      {"the login password beside the program's", "kvl", "l0gin\r", "l0gin\rkvl\r"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetLockPassword(c.password);
    platform::events::Typed(lock, c.typed);
    Settle();
    EXPECT_EQ(Posted(), c.posted);
  }
}

TEST_F(LoginPasswordTest, KeysAndAReturnDuringACheckWaitForIt) {
  SetLockPassword("");
  platform::events::Typed(lock, "hold\r");
  ASSERT_EQ(Instance().watched.size(), 1u) << "no check under way";
  platform::events::Typed(lock, "l0g");
  platform::events::Typed(lock, "in\r");  // while the first still runs
  EXPECT_EQ(Posted(), "");
  Release();
  Settle();  // the first is rejected, then the second is checked
  EXPECT_EQ(Posted(), "\r");
}

TEST_F(LoginPasswordTest, WhatPamSaysShowsUntilTheNextKey) {
  SetLockPassword("");
  platform::events::Typed(lock, "chatty\r");
  Settle();
  EXPECT_EQ(Instance().lockMessages[lock], "No!!");
  platform::events::Typed(lock, "x");
  EXPECT_EQ(Instance().lockMessages[lock], "");
  platform::events::Typed(lock, "bad\r");
  Settle();
  EXPECT_EQ(Instance().lockMessages[lock], "") << "a plain wrong password said something";
  EXPECT_EQ(Posted(), "");
}

TEST_F(LoginPasswordTest, AnUnlockEndsTheCheckUnderWay) {
  SetLockPassword("kvl");
  platform::events::Typed(lock, "hold\r");
  ASSERT_EQ(Instance().watched.size(), 1u);
  platform::events::Typed(lock, "kvl\r");  // the program's own, during the check
  ShowWindow(lock, SW_SHOWMINIMIZED);      // as the window does on it
  EXPECT_TRUE(Instance().watched.empty()) << "the check outlived the lock";
  EXPECT_EQ(Posted(), "hold\rkvl\r");
  // Typed on the icon, nothing is taken.
  platform::events::Typed(lock, "l0gin\r");
  EXPECT_TRUE(Instance().watched.empty());
}

TEST_F(LoginPasswordTest, WithoutTheHelperOrTheServiceFileEveryLockIsRefused) {
  const struct {
    const char* variable;
    std::string value;
    std::string missing;
  } cases[] = {
      {"NKVL_LOGIN_CHECK", dir.file("none"), dir.file("none")},
      {"PAM_WRAPPER_SERVICE_DIR", dir.path(), dir.file("windows-korvel")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variable);
    const std::string kept = std::getenv(c.variable);
    ::setenv(c.variable, c.value.c_str(), 1);
    platform::ResetLockPolicy();
    platform::UseLoginPassword();
    ASSERT_TRUE(platform::LockRefusal());
    EXPECT_NE(platform::LockRefusal()->find(c.missing), std::string::npos) << *platform::LockRefusal();
    ::setenv(c.variable, kept.c_str(), 1);
  }
}

}  // namespace
