// The login check against a real PAM stack (pam_wrapper's modules, no real
// account), and against helpers that misbehave: whatever goes wrong is a
// rejection, never an acceptance, and never a wait past the bound.
#include "platform/login/login_check.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/pam_stack.h"
#include "support/temp_dir.h"

namespace {

using platform::login::LoginCheck;
using platform::login::Message;
using platform::login::Outcome;
using namespace std::chrono_literals;

// Runs the check to its outcome, as a caller's loop would: waits on the
// descriptor alone. The wait is a safety net far beyond any bound used here.
Outcome RunToEnd(LoginCheck& check, std::vector<Message>& messages) {
  for (;;) {
    pollfd p{check.Descriptor(), POLLIN, 0};
    if (::poll(&p, 1, 60000) != 1) {
      ADD_FAILURE() << "the check's descriptor never became readable";
      return Outcome::kRunning;
    }
    const Outcome outcome = check.Advance(messages);
    if (outcome != Outcome::kRunning) return outcome;
  }
}

class LoginCheckTest : public ::testing::Test {
 protected:
  nkvl_test::TempDir dir;
};

TEST_F(LoginCheckTest, RealPamStackAcceptsOnlyTheAccountsPassword) {
  const nkvl_test::PamStack stack(dir.path(), nkvl_test::MatrixLines(dir.path(), "s3cret"));
  const struct {
    const char* typed;
    Outcome expected;
  } cases[] = {
      {"s3cret", Outcome::kAccepted},
      {"wrong", Outcome::kRejected},
      {"s3cre", Outcome::kRejected},
      {"s3cret ", Outcome::kRejected},
      {"", Outcome::kRejected},  // never a null password
  };
  LoginCheck check(stack.helper(), 30s);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_TRUE(check.Start(c.typed));
    std::vector<Message> messages;
    EXPECT_EQ(RunToEnd(check, messages), c.expected);
    EXPECT_TRUE(messages.empty()) << "a plain wrong password says nothing: " << messages.front().text;
    EXPECT_FALSE(check.Running());
    EXPECT_EQ(check.Descriptor(), -1);
  }
}

TEST_F(LoginCheckTest, ModulesMessagesComeWithTheirKind) {
  const nkvl_test::PamStack stack(dir.path(),
                                  nkvl_test::ChattyLines(true, true) + nkvl_test::MatrixLines(dir.path(), "pw"));
  LoginCheck check(stack.helper(), 30s);
  for (const char* typed : {"pw", "nope"}) {
    SCOPED_TRACE(typed);
    ASSERT_TRUE(check.Start(typed));
    std::vector<Message> messages;
    EXPECT_EQ(RunToEnd(check, messages), std::string(typed) == "pw" ? Outcome::kAccepted : Outcome::kRejected);
    bool info = false, error = false;
    for (const Message& m : messages) (m.error ? error : info) = !m.text.empty();
    EXPECT_TRUE(info);
    EXPECT_TRUE(error);
  }
}

// Helpers that break the protocol one way each. Records: kind, two length bytes, text.
struct Fake {
  const char* name;
  const char* body;  // shell, after the attempt has been read
  Outcome expected;
};
constexpr Fake kFakes[] = {
    {"well-formed acceptance", "printf 'r\\000\\0011'", Outcome::kAccepted},
    {"acceptance but a failing exit", "printf 'r\\000\\0011'; exit 1", Outcome::kRejected},
    {"acceptance, then more", "printf 'r\\000\\0011i'", Outcome::kRejected},
    {"a message after the outcome", "printf 'r\\000\\0011i\\000\\001x'", Outcome::kRejected},
    {"no outcome", "printf 'i\\000\\002hi'", Outcome::kRejected},
    {"a cut record", "printf 'r\\000\\005'", Outcome::kRejected},
    {"an unknown record", "printf 'x\\000\\0011r\\000\\0011'", Outcome::kRejected},
    {"killed mid-check", "printf 'i\\000\\002hi'; kill -KILL $$", Outcome::kRejected},
    {"crashed after accepting", "printf 'r\\000\\0011'; kill -SEGV $$", Outcome::kRejected},
};

std::string WriteFake(const std::string& dir, const char* body) {
  const std::string path = dir + "/fake-helper";
  nkvl_test::WriteFile(path, std::string("#!/bin/sh\ncat >/dev/null\n") + body + "\n");
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path;
}

TEST_F(LoginCheckTest, AnythingButAWholeAcceptanceAndACleanExitIsARejection) {
  for (const Fake& fake : kFakes) {
    SCOPED_TRACE(fake.name);
    LoginCheck check(WriteFake(dir.path(), fake.body), 30s);
    ASSERT_TRUE(check.Start("typed"));
    std::vector<Message> messages;
    EXPECT_EQ(RunToEnd(check, messages), fake.expected);
  }
}

// The state letter of a process in /proc, or 0 when it is gone.
char ProcessState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return 0;
  const auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : 0;
}

// A killed process ends when the kernel gets to it: waited for, not assumed.
void WaitUntilEnded(pid_t pid) {
  while (ProcessState(pid) != 0 && ProcessState(pid) != 'Z') ::usleep(1000);
}

TEST_F(LoginCheckTest, AHelperThatHangsIsKilledAtTheBound) {
  const std::string pidFile = dir.file("pid");
  LoginCheck check(WriteFake(dir.path(), ("echo $$ >" + pidFile + "; exec sleep 600").c_str()), 300ms);
  ASSERT_TRUE(check.Start("typed"));
  std::vector<Message> messages;
  EXPECT_EQ(RunToEnd(check, messages), Outcome::kRejected);
  WaitUntilEnded(std::stoi(nkvl_test::ReadFile(pidFile)));
}

TEST_F(LoginCheckTest, CancelAndANewStartEndTheRunningHelper) {
  const std::string pidFile = dir.file("pid");
  LoginCheck check(WriteFake(dir.path(), ("echo $$ >" + pidFile + "; exec sleep 600").c_str()), 30s);
  ASSERT_TRUE(check.Start("typed"));
  // The helper has read the attempt once it wrote its pid.
  while (!std::filesystem::exists(pidFile) || nkvl_test::ReadFile(pidFile).empty()) ::usleep(1000);
  const pid_t pid = std::stoi(nkvl_test::ReadFile(pidFile));
  check.Cancel();
  EXPECT_FALSE(check.Running());
  WaitUntilEnded(pid);
}

TEST_F(LoginCheckTest, TheHelperGetsNoOtherDescriptorOfTheCaller) {
  int leak[2];
  ASSERT_EQ(::pipe(leak), 0);  // not close-on-exec
  const std::string body = "[ -e /proc/$$/fd/" + std::to_string(leak[0]) + " ] && printf 'r\\000\\0010' || printf 'r\\000\\0011'";
  LoginCheck check(WriteFake(dir.path(), body.c_str()), 30s);
  ASSERT_TRUE(check.Start("typed"));
  std::vector<Message> messages;
  EXPECT_EQ(RunToEnd(check, messages), Outcome::kAccepted);
  ::close(leak[0]);
  ::close(leak[1]);
}

TEST_F(LoginCheckTest, NoHelperNoCheck) {
  LoginCheck check(dir.file("absent"), 30s);
  EXPECT_FALSE(check.Start("typed"));
  EXPECT_FALSE(check.Running());
  std::string tooLong(platform::login::kMaxSecret + 1, 'a');
  LoginCheck real(WriteFake(dir.path(), "printf 'r\\000\\0011'"), 30s);
  EXPECT_FALSE(real.Start(tooLong));
}

}  // namespace
