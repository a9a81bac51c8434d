// Sound fixtures: WAVE files made in the test, and the output that SDL's disk
// driver captured (44.1 kHz, 16-bit stereo, as the sound back end opens it).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace nkvl_test {

constexpr int kCaptureRate = 44100;
constexpr std::size_t Frames(int ms) { return std::size_t(kCaptureRate) * ms / 1000; }

// Writes a mono 16-bit 22050 Hz WAVE file holding a 440 Hz square wave.
void WriteSquareWave(const std::string& path, int ms, std::int16_t amplitude);

// One look at the capture file: the loudest channel value of each frame.
struct Capture {
  std::vector<int> peak;

  std::size_t frames() const { return peak.size(); }
  std::size_t loudFrames(std::size_t from, int above = 0) const;
  int loudest(std::size_t from) const;
  // Index of the first frame louder than `above`, or frames() when there is none.
  std::size_t startOfSound(std::size_t from, int above = 0) const;
  // Index after the last frame louder than `above`, or `from` when there is none.
  std::size_t endOfSound(std::size_t from, int above = 0) const;
};

Capture ReadCapture(const std::string& path);

}  // namespace nkvl_test
