// The hold of an auto-lock tool on the machine's sleep (XSS_SLEEP_LOCK_FD): the
// program closes it once the screen is locked, or once a lock is refused, and
// never lets a program it starts inherit it.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

#include "program_fixture.h"

namespace {

using namespace std::chrono_literals;
using e2e::Eventually;

class SleepLockTest : public e2e::ProgramTest {
 protected:
  void TearDown() override {
    if (held_ >= 0) close(held_);
  }
  // A pipe as the tool makes it: the program gets the writing end (not closed on
  // exec), the test keeps the reading end, which sees the end once it is closed.
  void handOver() {
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    held_ = fds[0];
    given_ = fcntl(fds[1], F_DUPFD, 10);  // the duplicate is inherited
    close(fds[1]);
    ASSERT_GE(given_, 10);
    env_["XSS_SLEEP_LOCK_FD"] = std::to_string(given_);
  }
  // Once the program runs, it holds the only writing end.
  void startWith(const std::vector<std::string>& args) {
    start(args);
    close(given_);
  }
  bool released() {
    pollfd p{held_, POLLIN, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & POLLHUP);
  }
  // The flags of the program's descriptor, from /proc (the program that nkvl, the
  // keeper, started holds it: the keeper gave it on).
  long programFlags() {
    std::ifstream info("/proc/" + std::to_string(e2e::FirstChildOf(app_->pid())) + "/fdinfo/" + std::to_string(given_));
    for (std::string line; std::getline(info, line);)
      if (line.rfind("flags:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 8);
    return -1;
  }
  // Locked as the tool needs it: the input held, a window of the lock over the
  // whole screen (the program's, or the cover of the nkvl that holds it for it).
  bool locked() {
    if (screenFree()) return false;
    for (const e2e::WindowInfo& w : x_.viewableOverrideRedirectWindows())
      if (w.x == 0 && w.y == 0 && w.width == x_.screenWidth() && w.height == x_.screenHeight()) return true;
    return false;
  }

  int held_ = -1, given_ = -1;
};

// Started locked, or locked later from the icon: closed once the lock holds; until
// then it is closed on exec. (That it closes only after the map and the grabs, in
// the server's order, the lock guard's tests show.)
TEST_F(SleepLockTest, ClosedOnceTheScreenIsLockedAndNeverInherited) {
  prepare();
  for (const bool early : {true, false}) {
    SCOPED_TRACE(early ? "started locked" : "locked from the icon");
    handOver();
    startWith(early ? std::vector<std::string>{"-o"} : std::vector<std::string>{});
    if (!early) {
      ASSERT_TRUE(Eventually([&] { return windows_.icon().has_value(); }, 15s)) << "no icon";
      EXPECT_FALSE(released()) << "closed while the screen is free";
      const long flags = programFlags();
      ASSERT_GE(flags, 0) << "the program does not hold the descriptor";
      EXPECT_NE(flags & O_CLOEXEC, 0) << "a program started from here would inherit it";
      lock();
    }
    ASSERT_TRUE(Eventually([&] { return released(); }, 5s)) << "not closed after the lock";
    EXPECT_TRUE(locked()) << "closed before the lock held";
    unlockWith(U"");
    ASSERT_TRUE(Eventually([&] { return windows_.icon() && screenFree(); }, 10s));
    close(held_);
    held_ = -1;
  }
}

// A lock that cannot be had (another client holds the keyboard) closes it too, while
// the program tells the user why: the tool does not wait for a lock that will not come.
TEST_F(SleepLockTest, ClosedWhenTheLockIsRefused) {
  prepare();
  handOver();
  startWith({});
  ASSERT_TRUE(Eventually([&] { return windows_.icon().has_value(); }, 15s)) << "no icon";
  ASSERT_EQ(x_.grabKeyboard(), e2e::kGrabSuccess);
  const auto i = windows_.icon();
  x_.doubleClick(i->x + i->width / 2, i->y + i->height / 2);
  EXPECT_TRUE(Eventually([&] { return released(); }, 10s)) << "not closed after the refusal";
  EXPECT_FALSE(windows_.lockWindow());
  EXPECT_FALSE(app_->waitForExit(0ms)) << "the program ended";
  x_.ungrabKeyboard();
}

}  // namespace
