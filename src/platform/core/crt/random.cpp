#include "platform/core/crt/random.h"

#include "platform/crt.h"

namespace {
unsigned g_state = 1;
unsigned long long g_draws = 0;
}  // namespace

int Random() {
  // Unsigned arithmetic: the product wraps modulo 2^32 as the reference intends.
  g_state = g_state * 1103515245u + 12345u;
  ++g_draws;
  return static_cast<int>((g_state >> 16) & 0x7FFF);
}

namespace platform {

void SeedRandom(unsigned seed) {
  g_state = seed;
  g_draws = 0;
}

unsigned long long RandomDrawCount() { return g_draws; }

}  // namespace platform
