#include "platform/core/kernel/process_guard.h"

#include <malloc.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <iterator>

#include "platform/core/kernel/terminal.h"

namespace platform {
namespace {

constexpr int kFaults[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS};
struct sigaction g_faultBefore[std::size(kFaults)];

void OnFault(int sig, siginfo_t* info, void*) {
  // si_code <= 0: sent by a process (kill, sigqueue, tgkill), which no other can
  // forge into a fault's code. Ignored, abort() still ends the program: it sends
  // itself SIGABRT again with the default action.
  if (info->si_code <= 0) return;
  for (std::size_t i = 0; i < std::size(kFaults); ++i)
    if (kFaults[i] == sig) sigaction(sig, &g_faultBefore[i], nullptr);
  // Pending until this handler returns, then handled as before (the default, or a
  // sanitizer's report), at the faulting instruction.
  raise(sig);
}

// What the program needs of each limit. A locked start without Composite (two
// more X connections, each with its thread) peaks at 125 MB of address space and
// 13 descriptors; below 120 MB a thread cannot start. The toolkit's threads take
// their stacks from the stack limit.
struct Need {
  int resource;
  rlim_t least;
  const char* english;  // the limit in kB (or a count), then the need
  const char* japanese;
};
constexpr rlim_t kMiB = rlim_t{1} << 20;
constexpr Need kNeeds[] = {
    {RLIMIT_AS, 256 * kMiB, "nkvl: the address space of the process (ulimit -v) is %llu kB; the lock needs %llu kB\n",
     "nkvl: プロセスのアドレス空間 (ulimit -v) が %llu kB です。ロックには %llu kB 必要です\n"},
    {RLIMIT_DATA, 256 * kMiB, "nkvl: the data size of the process (ulimit -d) is %llu kB; the lock needs %llu kB\n",
     "nkvl: プロセスのデータサイズ (ulimit -d) が %llu kB です。ロックには %llu kB 必要です\n"},
    {RLIMIT_STACK, 1 * kMiB, "nkvl: the stack size of the process (ulimit -s) is %llu kB; the lock needs %llu kB\n",
     "nkvl: プロセスのスタックサイズ (ulimit -s) が %llu kB です。ロックには %llu kB 必要です\n"},
    {RLIMIT_NOFILE, 64, "nkvl: the process may open %llu files (ulimit -n); the lock needs %llu\n",
     "nkvl: プロセスが開けるファイルは %llu 個です (ulimit -n)。ロックには %llu 個必要です\n"},
};

}  // namespace

void IgnoreEndingSignals() {
  static bool done = false;  // a second call would keep our own handler as the one before
  if (done) return;
  done = true;
  struct sigaction ignore{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                  SIGPROF, SIGIO, SIGXCPU, SIGXFSZ, SIGSTKFLT, SIGPWR})
    sigaction(sig, &ignore, nullptr);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaction(sig, &ignore, nullptr);

  struct sigaction fault{};
  fault.sa_sigaction = OnFault;
  sigemptyset(&fault.sa_mask);
  fault.sa_flags = SA_SIGINFO | SA_RESTART | SA_ONSTACK;
  for (std::size_t i = 0; i < std::size(kFaults); ++i) sigaction(kFaults[i], &fault, &g_faultBefore[i]);
}

std::optional<std::string> LimitRefusal() {
  // One heap for every thread: a thread's own reserves 64 MiB of address space
  // (twice that while it is made), and under a limit which of the toolkit's
  // threads could start would be down to chance.
  mallopt(M_ARENA_MAX, 1);
  for (const Need& need : kNeeds) {
    rlimit limit{};
    if (getrlimit(need.resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= need.least)
      continue;
    // A soft limit may be raised as far as the hard one; not the stack's, which
    // the C library has taken for the threads' stacks by now.
    if (need.resource != RLIMIT_STACK && (limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= need.least)) {
      limit.rlim_cur = need.least;
      if (setrlimit(need.resource, &limit) == 0) continue;
    }
    const bool bytes = need.resource != RLIMIT_NOFILE;
    char line[256];
    std::snprintf(line, sizeof line, TerminalSpeaksJapanese() ? need.japanese : need.english,
                  static_cast<unsigned long long>(bytes ? limit.rlim_cur >> 10 : limit.rlim_cur),
                  static_cast<unsigned long long>(bytes ? need.least >> 10 : need.least));
    return line;
  }
  return std::nullopt;
}

}  // namespace platform
