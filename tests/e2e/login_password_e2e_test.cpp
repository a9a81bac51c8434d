// --login-password on the real program: the account's password (a PAM stack of
// the test's own under pam_wrapper) unlocks, a wrong one does not, Return alone
// never does, a slow module never stops the waves, what PAM says shows on the
// lock, and a helper killed mid-check neither unlocks nor spoils the next attempt;
// the keeper, once the program has died, takes the login password the same way.
#include <dirent.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <iostream>

#include "program_fixture.h"
#include "support/pam_stack.h"

namespace e2e {
namespace {

constexpr std::uint32_t kMessageFace = 0xC0C0C0;  // the message's face on the lock

class LoginPasswordTest : public ProgramTest {
 protected:
  // A first start without the option, then the stack's environment for the next.
  void prepareWith(const std::string& lines) {
    prepare();
    stack_ = std::make_unique<nkvl_test::PamStack>(nkvl_test::TestWorkDir(), lines);
    for (const auto& [name, value] : stack_->Environment()) env_[name] = value;
  }
  void startLocked(const std::string& programPassword = "", std::vector<std::string> args = {}) {
    WriteProfileString(kSection, profile::kPasswordKey, programPassword.c_str());
    args.push_back("--login-password");
    start(args);
    lock();
  }
  // The program's children (the program is the child of the nkvl started, the
  // keeper): the login check's helper while one runs.
  std::vector<pid_t> helpers() {
    std::vector<pid_t> pids;
    const std::string tasks = "/proc/" + std::to_string(e2e::FirstChildOf(app_->pid())) + "/task";
    if (DIR* dir = ::opendir(tasks.c_str())) {
      while (const dirent* e = ::readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        std::ifstream children(tasks + "/" + e->d_name + "/children");
        for (pid_t pid; children >> pid;) pids.push_back(pid);
      }
      ::closedir(dir);
    }
    return pids;
  }
  // The attempt's Return has been taken (a press after it was handled), and its
  // helper has ended and been heard (a press after that too).
  void waitForTheCheck() {
    ASSERT_TRUE(lockHandledInput());
    ASSERT_TRUE(Eventually([&] { return helpers().empty(); }, 20s)) << "the helper never ended";
    ASSERT_TRUE(lockHandledInput());
  }
  bool unlocked() {
    return Eventually([&] { return windows_.icon() && !windows_.lockWindow(); }, 10s);
  }
  // Pixels of the message's face in the middle of the screen.
  int messagePixels() {
    const int w = x_.screenWidth() / 2, h = x_.screenHeight() / 4;
    int n = 0;
    for (std::uint32_t p : x_.image(w / 2, h * 3 / 2, w, h)) n += p == kMessageFace;
    return n;
  }

  // Kills the program while its keeper holds the lock, until the keeper's
  // notice shows (white on black in the middle of the screen).
  void killTheProgram(pid_t keeper, pid_t program) {
    keeper_ = keeper;
    program_ = program;
    ::kill(program, SIGKILL);
    const int w = x_.screenWidth(), h = x_.screenHeight();
    ASSERT_TRUE(Eventually([&] {
      for (std::uint32_t p : x_.image(w / 4, h * 2 / 5, w / 2, h / 5))
        if (p == 0xFFFFFF) return true;
      return false;
    }, 20s)) << "the keeper shows no notice";
  }
  // The checks of the keeper alone: its children but the dead program.
  std::vector<pid_t> checks() {
    std::vector<pid_t> pids;
    std::ifstream children("/proc/" + std::to_string(keeper_) + "/task/" + std::to_string(keeper_) + "/children");
    for (pid_t pid; children >> pid;)
      if (pid != program_) pids.push_back(pid);
    return pids;
  }
  // A check of the keeper's starts, other than `before`.
  bool checkStarts(pid_t before = -1) {
    return Eventually([&] {
      const std::vector<pid_t> now = checks();
      return !now.empty() && now.front() != before;
    }, 10s);
  }

  std::unique_ptr<nkvl_test::PamStack> stack_;
  pid_t keeper_ = -1, program_ = -1;
};

TEST_F(LoginPasswordTest, TheLoginPasswordUnlocksAWrongOneAndReturnAloneDoNot) {
  prepareWith(nkvl_test::MatrixLines(nkvl_test::TestWorkDir(), "l0gin"));
  startLocked();
  x_.key(XK_Return);  // no program password: none, not an empty one
  ASSERT_NO_FATAL_FAILURE(waitForTheCheck());
  EXPECT_TRUE(windows_.lockWindow()) << "Return alone unlocked";
  unlockWith(U"l0gim");
  ASSERT_NO_FATAL_FAILURE(waitForTheCheck());
  EXPECT_TRUE(windows_.lockWindow()) << "a wrong login password unlocked";
  EXPECT_EQ(messagePixels(), 0) << "a plain wrong password showed a message";
  // Keys are edited as at any login: the Backspace takes the wrong letter back.
  x_.type(U"l0giX");
  x_.key(XK_BackSpace);
  unlockWith(U"n");
  EXPECT_TRUE(unlocked()) << "the login password did not unlock";
  EXPECT_TRUE(Eventually([&] { return screenFree(); }));

  // With a program password the lock takes both, each on its own.
  app_.reset();
  startLocked("kvl");
  unlockWith(U"l0gin");
  EXPECT_TRUE(unlocked()) << "the login password did not unlock beside the program's";
  lock();
  unlockWith(U"kvl");
  EXPECT_TRUE(unlocked()) << "the program's password no longer unlocks";
  lock();
  x_.key(XK_Return);
  ASSERT_NO_FATAL_FAILURE(waitForTheCheck());
  EXPECT_TRUE(windows_.lockWindow()) << "Return alone unlocked";
}

// The auto-lock line of the README on a fresh profile (no program password).
TEST_F(LoginPasswordTest, TheAutoLockLineOpensWithTheLoginPasswordAlone) {
  prepareWith(nkvl_test::MatrixLines(nkvl_test::TestWorkDir(), "l0gin"));
  start({"-o", "--exit-after-unlock", "--login-password"});
  ASSERT_TRUE(Eventually([&] { return windows_.lockWindow().has_value(); }, 15s));
  x_.key(XK_Return);
  ASSERT_NO_FATAL_FAILURE(waitForTheCheck());
  EXPECT_TRUE(windows_.lockWindow()) << "Return alone unlocked";
  unlockWith(U"l0gin");
  EXPECT_EQ(app_->waitForExit(10s), 0) << "the login password did not end the locked start";
}

TEST_F(LoginPasswordTest, ASlowModuleNeverStopsAPressFromDrawingItsWave) {
  prepareWith(nkvl_test::SleepLines(3) + nkvl_test::MatrixLines(nkvl_test::TestWorkDir(), "l0gin"));
  startLocked();
  unlockWith(U"l0gin");
  ASSERT_TRUE(Eventually([&] { return !helpers().empty(); })) << "no check started";
  const auto pressed = std::chrono::steady_clock::now();
  x_.click(640, 512);
  ASSERT_TRUE(Eventually([&] {
    for (std::uint32_t p : x_.image(640 - kWaveBox / 2, 512 - kWaveBox / 2, kWaveBox, kWaveBox))
      if (p == kFieldPixel) return true;
    return false;
  })) << "the press drew nothing";
  const auto firstPixel = std::chrono::steady_clock::now() - pressed;
  EXPECT_FALSE(helpers().empty()) << "the wave came only after the check";
  std::cout << "press to first pixel during a 3 s check: "
            << std::chrono::duration_cast<std::chrono::milliseconds>(firstPixel).count() << " ms\n";
  EXPECT_TRUE(Eventually([&] { return windows_.icon() && !windows_.lockWindow(); }, 20s))
      << "the slow check never unlocked";
}

TEST_F(LoginPasswordTest, WhatTheModuleSaysShowsOnTheLockUntilTheNextKey) {
  prepareWith(nkvl_test::ChattyLines(false, true) + nkvl_test::MatrixLines(nkvl_test::TestWorkDir(), "l0gin"));
  // A transparent lock shows only the pixels it drew: the message too.
  for (const char* option : {"", "-t"}) {
    SCOPED_TRACE(option);
    app_.reset();
    startLocked("", *option ? std::vector<std::string>{option} : std::vector<std::string>{});
    unlockWith(U"wrong");
    ASSERT_TRUE(Eventually([&] { return messagePixels() > 0; }, 10s)) << "no message on the lock";
    EXPECT_TRUE(Screenshot(x_, {0, 0, 0, x_.screenWidth(), x_.screenHeight(), false},
                           std::string("login-message") + option));
    // The waves go on around it.
    const Wave wave = pressAndWatch(100, 100, 1);
    EXPECT_GT(wave.pictures, 0);
    EXPECT_GT(messagePixels(), 0) << "the message went with a press";
    x_.type(U"a");
    EXPECT_TRUE(Eventually([&] { return messagePixels() == 0; })) << "the message stays after a key";
    EXPECT_TRUE(windows_.lockWindow());
  }
}

TEST_F(LoginPasswordTest, AHelperKilledDuringACheckDoesNotUnlockAndTheNextAttemptWorks) {
  prepareWith(nkvl_test::SleepLines(3) + nkvl_test::MatrixLines(nkvl_test::TestWorkDir(), "l0gin"));
  startLocked();
  unlockWith(U"l0gin");
  ASSERT_TRUE(Eventually([&] { return !helpers().empty(); })) << "no check started";
  for (const pid_t pid : helpers()) ::kill(pid, SIGKILL);
  ASSERT_NO_FATAL_FAILURE(waitForTheCheck());
  EXPECT_TRUE(windows_.lockWindow()) << "a killed helper unlocked";
  unlockWith(U"l0gin");
  EXPECT_TRUE(Eventually([&] { return windows_.icon() && !windows_.lockWindow(); }, 20s))
      << "the attempt after the killed one did not unlock";
}

// The program dies while locked: the keeper alone takes the login password the
// same way. Each attempt is seen through the check it starts (a module that takes
// a second makes it last): a check that starts shows the keeper still locked after
// what was typed before it.
TEST_F(LoginPasswordTest, TheKeeperAloneTakesTheLoginPasswordTheSameWay) {
  prepareWith(nkvl_test::SleepLines(1) + nkvl_test::MatrixLines(nkvl_test::TestWorkDir(), "l0gin"));
  startLocked();
  const pid_t program = e2e::FirstChildOf(app_->pid());
  ASSERT_GT(program, 0) << "the keeper started no program";
  ASSERT_NO_FATAL_FAILURE(killTheProgram(app_->pid(), program));
  EXPECT_TRUE(Screenshot(x_, {0, 0, 0, x_.screenWidth(), x_.screenHeight(), false}, "keeper-alone-login"));

  x_.key(XK_Return);  // no program password: none, not an empty one
  unlockWith(U"l0gim");
  ASSERT_TRUE(checkStarts()) << "Return alone unlocked, or the wrong password started no check";
  const pid_t wrong = checks().front();
  // Typed during that check, the right one waits for it to fail; its helper,
  // killed in the middle of the check, unlocks nothing.
  unlockWith(U"l0gin");
  ASSERT_TRUE(checkStarts(wrong)) << "the wrong password unlocked";
  const pid_t killed = checks().front();
  ::kill(killed, SIGKILL);
  ASSERT_TRUE(Eventually([&] { return checks().empty(); }, 20s)) << "the killed helper was not heard";
  EXPECT_FALSE(screenFree());
  unlockWith(U"l0gin");
  ASSERT_TRUE(checkStarts(killed)) << "the killed helper unlocked";
  EXPECT_FALSE(screenFree());
  EXPECT_EQ(app_->waitForExit(20s), 3) << "the login password did not end the keeper's lock";
  EXPECT_TRUE(screenFree());
}

// A keeper that the program starts (the first one died) is started with no
// options: it takes the login password too, and an empty program password is
// none for it as well.
TEST_F(LoginPasswordTest, AKeeperTheProgramStartedTakesTheLoginPasswordToo) {
  prepareWith(nkvl_test::SleepLines(1) + nkvl_test::MatrixLines(nkvl_test::TestWorkDir(), "l0gin"));
  startLocked();
  const pid_t program = e2e::FirstChildOf(app_->pid());
  ASSERT_GT(program, 0) << "the keeper started no program";
  ::kill(app_->pid(), SIGKILL);
  ASSERT_EQ(app_->waitForExit(5s), 128 + SIGKILL);
  // The program holds this lock itself; the new keeper holds the next one.
  pid_t keeper = 0;
  ASSERT_TRUE(Eventually([&] { return (keeper = e2e::FirstChildOf(program)) > 0; })) << "no new keeper";
  unlockWith(U"l0gin");
  ASSERT_TRUE(unlocked());
  lock();
  ASSERT_NO_FATAL_FAILURE(killTheProgram(keeper, program));
  x_.key(XK_Return);
  unlockWith(U"l0gim");
  ASSERT_TRUE(checkStarts()) << "Return alone unlocked, or the wrong password started no check";
  const pid_t wrong = checks().front();
  unlockWith(U"l0gin");
  ASSERT_TRUE(checkStarts(wrong)) << "the wrong password unlocked";
  EXPECT_TRUE(Eventually([&] { return screenFree(); }, 20s)) << "the login password did not unlock";
  EXPECT_TRUE(Eventually([&] { return ::kill(keeper, 0) != 0; })) << "the keeper did not end after the unlock";
}

TEST_F(LoginPasswordTest, WithoutTheServiceOrTheHelperALockedStartIsRefused) {
  prepareWith(nkvl_test::MatrixLines(nkvl_test::TestWorkDir(), "l0gin"));
  const std::string errors = nkvl_test::TestWorkDir() + "/stderr.txt";
  env_["LC_ALL"] = "C";
  const std::string empty = nkvl_test::TestWorkDir() + "/no-services";
  std::filesystem::create_directories(empty);
  const struct {
    const char* name;
    const char* variable;
    std::string value;
    std::string missing;
  } cases[] = {
      {"no service file", "PAM_WRAPPER_SERVICE_DIR", empty, empty + "/windows-korvel"},
      {"no helper", "NKVL_LOGIN_CHECK", empty + "/helper", empty + "/helper"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string kept = env_[c.variable];
    env_[c.variable] = c.value;
    start({"-o", "--login-password"}, false, {}, "exec \"$0\" \"$@\" 2>" + errors);
    EXPECT_EQ(app_->waitForExit(20s), 1);
    const std::string said = nkvl_test::ReadFile(errors);
    EXPECT_NE(said.find("login password cannot be checked: " + c.missing), std::string::npos) << said;
    EXPECT_TRUE(screenFree());
    env_[c.variable] = kept;
  }
}

}  // namespace
}  // namespace e2e
