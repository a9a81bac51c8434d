#include "platform/core/kernel/clock.h"

#include <time.h>

#include <cerrno>

#include "platform/kernel.h"

namespace platform {
namespace {

void (*g_beforeSleep)() = nullptr;

}  // namespace

void SetBeforeSleep(void (*task)()) { g_beforeSleep = task; }

}  // namespace platform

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
  if (platform::g_beforeSleep) platform::g_beforeSleep();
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
