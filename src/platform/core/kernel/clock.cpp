#include <time.h>

#include <cerrno>

#include "platform/core/user/presentation.h"
#include "platform/kernel.h"

DWORD GetTickCount() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  const unsigned long long ms =
      static_cast<unsigned long long>(ts.tv_sec) * 1000ull + static_cast<unsigned long long>(ts.tv_nsec) / 1000000ull;
  return static_cast<DWORD>(ms);  // wraps at 2^32 like the original
}

void Sleep(DWORD msec) {
  // The wait counts from the call: pushing what was drawn is part of it, so that a
  // step of an animation lasts its wait, not its wait plus the trip to the screen.
  const DWORD start = GetTickCount();
  // What was drawn must be on the screen while we wait, not after.
  platform::PresentPending();
  // Sleep against the tick count so that the wait is never shorter than asked.
  for (;;) {
    const DWORD passed = GetTickCount() - start;
    if (passed >= msec) return;
    const DWORD left = msec - passed;
    timespec ts{static_cast<time_t>(left / 1000), static_cast<long>(left % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
  }
}
