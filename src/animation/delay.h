// The wait between animation steps, split so that its tick arithmetic can be tested
// at the wrap of the tick count.
#pragma once
#include "platform/types.h"

// Waits msec milliseconds of the tick count; handles no message.
void Delay(unsigned msec);

// Milliseconds still to wait, at tick now, for a wait of msec that began at tick st.
// The deadline st + msec is an unsigned 32-bit sum: when it wraps, nothing is left
// to wait. When the tick count itself has wrapped since st (now < st), the deadline,
// which lies below 2^32, has passed.
DWORD DelayRemaining(DWORD st, DWORD now, unsigned msec);
