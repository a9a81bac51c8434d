// The keeper alone checks the login password on exactly the text the program's
// lock checks: the same keys edit it, the same conversion turns it into UTF-8,
// and what neither would send is sent by neither. A helper script records what it
// was given; the program's lock (on the headless back end) and the keeper's
// attempt get the same bytes.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/core/events.h"
#include "platform/core/lock/login_password.h"
#include "platform/core/lock/policy.h"
#include "platform/headless/headless_backend.h"
#include "platform/win.h"
#include "support/scripted_login.h"

extern "C" {
#include "platform/lock/keeper/login_attempt.h"
}

namespace {

class KeeperLogin : public nkvl_test::ScriptedLoginTest {
 protected:
  void SetUp() override {
    UseHelper("cat >\"$NKVL_TEST_SEEN\"\nprintf 'r\\000\\0010'\n");
    SetLockPassword("");
  }
  void TearDown() override {
    ::unsetenv("NKVL_TEST_SEEN");
    ScriptedLoginTest::TearDown();
  }
  // What the helper was given for `typed` and a Return, or "(none)".
  std::string ProgramSends(const std::string& typed) {
    const std::string seen = Seen("program");
    platform::events::Typed(lock, typed + "\r");
    while (!platform::headless::Instance().watched.empty()) {
      pollfd p{*platform::headless::Instance().watched.begin(), POLLIN, 0};
      if (::poll(&p, 1, 30000) != 1) return "(the helper said nothing)";
      platform::events::DescriptorReadable(p.fd);
    }
    return Read(seen);
  }
  std::string KeeperSends(const std::string& typed) {
    const std::string seen = Seen("keeper");
    login_attempts a;
    login_attempts_init(&a, helper.c_str());
    for (const char c : typed) login_attempts_key(&a, c);
    login_attempts_submit(&a);
    bool accepted = false;
    while (login_attempts_descriptor(&a) >= 0) {
      pollfd p{login_attempts_descriptor(&a), POLLIN, 0};
      if (::poll(&p, 1, 30000) != 1) return "(the helper said nothing)";
      accepted |= login_attempts_readable(&a);
    }
    login_attempts_free(&a);
    return accepted ? "(accepted)" : Read(seen);
  }
  std::string Seen(const char* who) {
    const std::string seen = dir.file(who);
    std::filesystem::remove(seen);
    ::setenv("NKVL_TEST_SEEN", seen.c_str(), 1);
    return seen;
  }
  static std::string Read(const std::string& path) {
    return std::filesystem::exists(path) ? nkvl_test::ReadFile(path) : "(none)";
  }
};

TEST_F(KeeperLogin, ChecksWhatTheProgramChecks) {
  const struct {
    const char* name;
    std::string typed;
    std::string sent;  // what both send, UTF-8
  } rows[] = {
      {"plain", "l0gin", "l0gin"},
      {"BackSpace", "l0giX\bn", "l0gin"},
      {"BackSpace over a double-byte character", "a\x83\x41\x83\x42\b", "a\xE3\x82\xA2"},
      {"BackSpace on nothing", "\b\bok", "ok"},
      {"Escape starts again", "xx\x1b" "ab", "ab"},
      {"Ctrl+U starts again", "xx\x15" "ab", "ab"},
      {"Tab and Ctrl+A are characters", "a\tb\x01", "a\tb\x01"},
      {"a half-width katakana", "\xB1", "\xEF\xBD\xB1"},
      {"a character without a code page 932 form", "a\xFF" "b", "a\xEF\xBF\xBD" "b"},
      {"a lead byte cut off", "a\x83", "a\xEF\xBF\xBD"},
      {"nothing: no check", "", "(none)"},
      {"BackSpaced to nothing: no check", "a\b", "(none)"},
      {"longer than an attempt holds: no check", std::string(LOGIN_ATTEMPT_SIZE + 1, 'a'), "(none)"},
      {"as long as it holds", std::string(LOGIN_ATTEMPT_SIZE, 'a'), std::string(LOGIN_ATTEMPT_SIZE, 'a')},
      {"overflowed, then edited back: still none", std::string(LOGIN_ATTEMPT_SIZE + 1, 'a') + "\b\b", "(none)"},
      // Each is three bytes in UTF-8: beyond what the helper takes.
      {"too long once converted: no check", std::string(LOGIN_ATTEMPT_SIZE, '\xB1'), "(none)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ProgramSends(row.typed), row.sent);
    EXPECT_EQ(KeeperSends(row.typed), row.sent);
  }
}

}  // namespace
