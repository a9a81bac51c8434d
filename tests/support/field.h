// The field waves as the tests and the benchmarks meet them, named once.
#pragma once
#include <cstdint>

namespace nkvl_test {

// The default field colour (KVLCR, KVLCG, KVLCB) as a screen pixel, 0x00RRGGBB, and
// as the profile stores it.
inline constexpr std::uint32_t kFieldPixel = 0xFF8800;
inline constexpr char kDefaultColorValue[] = "255,136,0";

// The hexagon wave's box, the largest of the three: kWaveBox x kWaveBox centred on
// the press.
inline constexpr int kWaveBox = 400;

// The steps of each pattern type's sequence (hexagon, octagon, swarm): the entries
// before the end marker.
inline constexpr int kSteps[3] = {19, 19, 74};

}  // namespace nkvl_test
