// Sound fixtures: WAVE files made in the test, and the output that SDL's disk
// driver captured (44.1 kHz, 16-bit stereo, as the sound back end opens it). The
// driver starts the capture file afresh whenever the device opens, and writes it
// at real-time pace while the device is open.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace nkvl_test {

constexpr int kCaptureRate = 44100;
constexpr std::size_t Frames(int ms) { return std::size_t(kCaptureRate) * ms / 1000; }

// Interleaved 16-bit samples of a 440 Hz square wave.
std::vector<std::int16_t> SquareWave(int ms, std::int16_t amplitude, std::uint32_t rate = 22050, int channels = 1);
// A PCM 16-bit WAVE file holding these samples.
std::string WaveBytes(std::span<const std::int16_t> samples, std::uint32_t rate, int channels);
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
  // How long before this look the device played `frame`.
  double msBefore(std::size_t frame) const { return double(frames() - frame) * 1000 / kCaptureRate; }
};

Capture ReadCapture(const std::string& path);

}  // namespace nkvl_test
