// What every step of a field wave must show, computed by the program's own playback
// on the headless back end from the pattern file that the program under test uses.
#pragma once
#include <cstdint>
#include <set>
#include <vector>

namespace e2e {

struct ExpectedWaves {
  // The box every wave played at the point lies in, on the screen.
  int x = 0, y = 0, width = 0, height = 0;
  // What any step of the three waves shows in the box: 1 for a lit pixel, row by row.
  std::set<std::vector<std::uint8_t>> steps;
};

// The three waves played at (cx, cy) of a screen of that size. Needs the program's
// profile (its pattern file) in this test's Windows directory.
ExpectedWaves WavesAt(int cx, int cy, int screenWidth, int screenHeight);

}  // namespace e2e
