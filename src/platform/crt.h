// The program's C run-time pieces that must behave the same on every machine.
#pragma once

#define RAND_MAX_15 32767

// The ISO C reference generator: state from 1, state = state * 1103515245 + 12345,
// value (state >> 16) & 0x7FFF. One sequence for the whole program, never seeded
// by it, so every start draws the same numbers on every machine.
int Random();
// For tests: start the sequence again from the given state.
void SeedRandom(unsigned seed);
// For tests and benchmarks: how many numbers have been drawn since the start.
unsigned long long RandomDrawCount();
