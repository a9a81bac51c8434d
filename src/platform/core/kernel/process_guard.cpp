#include "platform/core/kernel/process_guard.h"

#include <malloc.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <iterator>

#include "platform/core/kernel/terminal.h"
#include "platform/start/start_words.h"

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

// What stderr says of each limit short of the lock's need (nkvl_limit_needs, in
// its order): the limit in kB (or a count), then the need.
struct NeedText {
  const char* english;
  const char* japanese;
};
constexpr NeedText kNeedTexts[] = {
    {"nkvl: the address space of the process (ulimit -v) is %llu kB; the lock needs %llu kB\n",
     "nkvl: プロセスのアドレス空間 (ulimit -v) が %llu kB です。ロックには %llu kB 必要です\n"},
    {"nkvl: the data size of the process (ulimit -d) is %llu kB; the lock needs %llu kB\n",
     "nkvl: プロセスのデータサイズ (ulimit -d) が %llu kB です。ロックには %llu kB 必要です\n"},
    {"nkvl: the stack size of the process (ulimit -s) is %llu kB; the lock needs %llu kB\n",
     "nkvl: プロセスのスタックサイズ (ulimit -s) が %llu kB です。ロックには %llu kB 必要です\n"},
    {"nkvl: the process may open %llu files (ulimit -n); the lock needs %llu\n",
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
  static_assert(std::size(kNeedTexts) == 4, "a text for each of nkvl_limit_needs");
  unsigned long long have = 0;
  const int shortOf = nkvl_short_limit(&have);
  if (shortOf < 0 || static_cast<std::size_t>(shortOf) >= std::size(kNeedTexts)) return std::nullopt;
  const nkvl_limit_need& need = nkvl_limit_needs[shortOf];
  const bool bytes = need.resource != RLIMIT_NOFILE;
  const NeedText& text = kNeedTexts[shortOf];
  char line[256];
  std::snprintf(line, sizeof line, TerminalSpeaksJapanese() ? text.japanese : text.english,
                bytes ? have >> 10 : have, bytes ? need.least >> 10 : need.least);
  return line;
}

}  // namespace platform
