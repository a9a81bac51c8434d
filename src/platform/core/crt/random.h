// What tests and benchmarks may ask of the program's one random generator
// (platform/crt.h), beyond the program's own use.
#pragma once

namespace platform {

// Starts the sequence again from the given state.
void SeedRandom(unsigned seed);
// How many numbers have been drawn since the start (or the last SeedRandom).
unsigned long long RandomDrawCount();

}  // namespace platform
