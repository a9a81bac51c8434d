/*
 * Makes square-wave WAVE files for tests to play and turns captured output into one peak per
 * frame. SquareWave feeds WaveBytes, whose bytes WriteSquareWave stores; ReadCapture fills the
 * peaks that the Capture queries scan from a given frame.
 */
#include "support/audio_capture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "support/temp_dir.h"

namespace nkvl_test {

std::vector<std::int16_t> SquareWave(int ms, std::int16_t amplitude, std::uint32_t rate, int channels) {
  const auto frames = static_cast<std::uint32_t>(std::uint64_t(rate) * static_cast<std::uint64_t>(ms) / 1000);
  std::vector<std::int16_t> samples;
  samples.reserve(std::size_t(frames) * channels);
  for (std::uint32_t i = 0; i < frames; ++i) {
    // Counts half periods, 880 a second, and the even ones are high. At 22050 Hz frames 0 to 25
    // give 0 and frame 26 gives 22880 / 22050 = 1, so the sign flips there.
    const bool high = (std::uint64_t(i) * 440 * 2 / rate) % 2 == 0;
    samples.insert(samples.end(), channels, high ? amplitude : std::int16_t(-amplitude));
  }
  return samples;
}

std::string WaveBytes(std::span<const std::int16_t> samples, std::uint32_t rate, int channels) {
  const auto dataBytes = static_cast<std::uint32_t>(2 * samples.size());
  std::string bytes;
  // Writes the lowest byte first, as WAVE requires, whatever the host's byte order.
  auto put = [&bytes](std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(char(value >> (8 * i) & 0xFF));
  };
  bytes += "RIFF";
  // The size leaves out the first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8 for the
  // data header make 36.
  put(36 + dataBytes, 4);
  bytes += "WAVEfmt ";
  put(16, 4);
  put(1, 2);  // PCM
  put(channels, 2);
  put(rate, 4);
  put(rate * 2 * channels, 4);  // bytes per second
  put(2 * channels, 2);         // block align
  put(16, 2);                   // bits per sample
  bytes += "data";
  put(dataBytes, 4);
  for (std::int16_t s : samples) put(std::uint16_t(s), 2);
  return bytes;
}

void WriteSquareWave(const std::string& path, int ms, std::int16_t amplitude) {
  WriteFile(path, WaveBytes(SquareWave(ms, amplitude), 22050, 1));
}

std::size_t Capture::loudFrames(std::size_t from, int above) const {
  std::size_t n = 0;
  for (std::size_t i = from; i < peak.size(); ++i) n += peak[i] > above;
  return n;
}

int Capture::loudest(std::size_t from) const {
  int m = 0;
  for (std::size_t i = from; i < peak.size(); ++i) m = std::max(m, peak[i]);
  return m;
}

std::size_t Capture::startOfSound(std::size_t from, int above) const {
  for (std::size_t i = from; i < peak.size(); ++i)
    if (peak[i] > above) return i;
  return peak.size();
}

// Silent gaps don't end the scan: peaks 0, 5, 0, 7, 0 give 4.
std::size_t Capture::endOfSound(std::size_t from, int above) const {
  std::size_t end = from;
  for (std::size_t i = from; i < peak.size(); ++i)
    if (peak[i] > above) end = i + 1;
  return end;
}

Capture ReadCapture(const std::string& path) {
  constexpr std::size_t kFrameBytes = 4;
  const std::string bytes = ReadFile(path);
  Capture c;
  // The division drops an incomplete last frame, so 10 bytes give 2 frames.
  c.peak.resize(bytes.size() / kFrameBytes);
  for (std::size_t f = 0; f < c.peak.size(); ++f) {
    std::int16_t channel[2];
    std::memcpy(channel, bytes.data() + f * kFrameBytes, sizeof channel);
    // Widened to int first, because the magnitude of -32768 doesn't fit in 16 bits.
    c.peak[f] = std::max(std::abs(int(channel[0])), std::abs(int(channel[1])));
  }
  return c;
}

}  // namespace nkvl_test
