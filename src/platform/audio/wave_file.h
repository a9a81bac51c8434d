// Reading a WAVE file from its bytes: no SDL, no file system, no allocation, so it
// can be fuzzed and tested alone. Nothing the header declares is trusted: every
// chunk is checked against the bytes that are really there.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace platform::audio {

enum class SampleType { kU8, kS16, kS24, kS32, kF32, kF64, kALaw, kMuLaw };

// Where the samples lie and how to read them.
struct WaveFormat {
  SampleType type = SampleType::kS16;
  int channels = 0;         // 1 .. kMaxChannels
  std::uint32_t rate = 0;   // frames a second, kMinRate .. kMaxRate
  std::size_t frameBytes = 0;
  std::size_t dataOffset = 0;  // of the first frame in the file
  std::size_t frames = 0;      // whole frames present, whatever the header says
};

// Outside these the file is not a sound we can play (and a resampler fed from a
// rate of a few hertz would multiply every piece it is given enormously).
inline constexpr int kMaxChannels = 32;
inline constexpr std::uint32_t kMinRate = 1000;
inline constexpr std::uint32_t kMaxRate = 384000;

// The format of uncompressed PCM (8, 16, 24, 32 bits), IEEE float (32, 64 bits),
// A-law or mu-law samples, plain or in the extensible form; null for anything else
// or anything damaged. The fmt chunk must come before the data chunk. A data chunk
// that declares more than the file holds (a cut file, or a writer that did not know
// the length) gives the frames that are there.
std::optional<WaveFormat> ParseWave(std::span<const std::uint8_t> file);

// The channels DecodeFrames gives: mono stays mono, anything wider gives its first
// two channels (front left and right).
int DecodedChannels(const WaveFormat& format);

// Frames [first, first + count) of `file` as interleaved floats in [-1, 1],
// DecodedChannels(format) a frame, into `out`. Frames beyond format.frames are not
// read: the number decoded is returned.
std::size_t DecodeFrames(const WaveFormat& format, std::span<const std::uint8_t> file, std::size_t first,
                         std::size_t count, float* out);

}  // namespace platform::audio
