#include "animation/delay.h"

#include "platform/win.h"

DWORD DelayRemaining(DWORD st, DWORD now, unsigned msec) {
  const DWORD deadline = st + msec;
  if (now < st || deadline <= now) return 0;
  return deadline - now;
}

// Sleeps instead of spinning; Sleep also puts the step just drawn on the screen
// before the wait begins.
void Delay(unsigned msec) {
  const DWORD st = GetTickCount();
  for (DWORD left = DelayRemaining(st, st, msec); left != 0; left = DelayRemaining(st, GetTickCount(), msec))
    Sleep(left);
}
