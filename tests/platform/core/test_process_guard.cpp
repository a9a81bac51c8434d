// Signals another process may send and limits a start may meet: none of them ends
// or freezes a lock, and the program's own faults still end it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/kernel/process_guard.h"

namespace {

TEST(ProcessGuardDeathTest, SignalsSentAreIgnoredAndTheProgramsOwnFaultsStillEndIt) {
  const auto sendAll = [] {
    platform::IgnoreEndingSignals();
    for (int sig : {SIGHUP, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO, SIGXFSZ, SIGPWR, SIGRTMIN, SIGRTMAX,
                    SIGSEGV, SIGBUS, SIGABRT, SIGTRAP})
      kill(getpid(), sig);
  };
  EXPECT_EXIT(
      {
        sendAll();
        std::exit(7);
      },
      ::testing::ExitedWithCode(7), "");
  EXPECT_EXIT(
      {
        sendAll();
        std::abort();
      },
      ::testing::KilledBySignal(SIGABRT), "");
  // A fault the CPU raises: a write to a page that is read-only.
  EXPECT_DEATH(
      {
        sendAll();
        void* page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        *static_cast<volatile char*>(page) = 1;
      },
      "");
}

TEST(ProcessGuardDeathTest, LimitsTooSmallAreRefusedAndASoftOneIsRaised) {
  struct Row {
    int resource;
    rlim_t soft, hard;
    const char* said;  // in the refusal, or null when the start may go on
  };
  const Row rows[] = {
      {RLIMIT_AS, 100000 << 10, 100000 << 10, "(ulimit -v) is 100000 kB; the lock needs 262144 kB"},
      {RLIMIT_AS, 100000 << 10, RLIM_INFINITY, nullptr},
      {RLIMIT_DATA, 200 << 20, 200 << 20, "(ulimit -d) is 204800 kB"},
      {RLIMIT_STACK, 256 << 10, RLIM_INFINITY, "(ulimit -s) is 256 kB"},
      {RLIMIT_NOFILE, 8, 8, "may open 8 files (ulimit -n); the lock needs 64"},
      {RLIMIT_NOFILE, 8, 1024, nullptr},
  };
  for (const Row& row : rows) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer maps its shadow memory beyond any such limit.
    if (row.resource == RLIMIT_AS || row.resource == RLIMIT_DATA) continue;
#endif
    SCOPED_TRACE(row.said ? row.said : "raised");
    const auto start = [&row] {
      setenv("LC_ALL", "C", 1);
      const rlimit limit{row.soft, row.hard};
      if (setrlimit(row.resource, &limit) != 0) std::exit(3);
      if (const auto refusal = platform::LimitRefusal()) {
        std::fputs(refusal->c_str(), stderr);
        std::exit(1);
      }
      rlimit now{};
      getrlimit(row.resource, &now);
      std::exit(now.rlim_cur > row.soft ? 0 : 4);
    };
    EXPECT_EXIT(start(), ::testing::ExitedWithCode(row.said ? 1 : 0), ::testing::HasSubstr(row.said ? row.said : ""));
  }
}

}  // namespace
